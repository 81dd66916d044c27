#pragma once

#include "common/TableContent.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"

#include <QString>

#include <optional>

class Clock;
class OperatorChannel;

// The site's records, one owner: the Client table ("clients.dbt"), the Device table
// ("Devices.bin" and its journal) and the Event log ("Log.dbt" and its journal). The rest of the
// console reaches their files through one interface: load at start-up, flush and wait, a
// snapshot for a backup, a reload after a restore, and finish at the exit. Between start-up and
// the exit a backup takes the Event log from its table, never a file not read yet or left as
// the exit wrote it.
class SiteRecords final
{
public:
    // What start-up found on the disk.
    struct Loaded
    {
        bool clients = false;
        bool devices = false;
    };

    // Failures to read or write the files are reported to the operator through operatorChannel.
    SiteRecords(const Clock &clock, const QString &programDir, const QString &workingDir,
                OperatorChannel &operatorChannel);

    DeviceTables &tables() { return m_tables; }
    const DeviceTables &tables() const { return m_tables; }
    EventLog &log() { return m_log; }
    const EventLog &log() const { return m_log; }

    // Start-up: entries and marks are flushed flushDelayMs after the first of each burst, and
    // the three files are read; each one that fails is reported (a damaged file is already
    // kept aside) and the next is read all the same.
    Loaded load(int flushDelayMs);
    // Before a backup or a restore reads the files: every entry in "Log.dbt" (once it has been
    // read), and no save still under way that could land over a restored file.
    void flush();
    // The table a backup takes in place of the file fileName, or nothing when the file itself
    // is to be read, which no save is writing by then. The log comes from its table, so a
    // backup writes nothing on this thread.
    std::optional<TableContent> snapshot(const QString &fileName);
    // After a restore replaced the files: the Client table and the Event log read again. The
    // Device table is rebuilt from the clients by those who know how, then waitForSaves().
    void reload();
    // Waits until every save asked for so far is done.
    void waitForSaves();
    // The exit: no more flushes, what "Devices.bin" lacks and the whole log written, every
    // save waited for. Nothing is written after it.
    void finish();

private:
    bool writable() const { return m_loaded && !m_finished; }

    OperatorChannel &m_operator;
    DeviceTables m_tables;
    EventLog m_log;
    bool m_loaded = false;
    bool m_finished = false;
};
