#pragma once

#include "common/Table.h"
#include "modem/ModemRoles.h"
#include "storage/EventJournal.h"
#include "storage/FileWorker.h"
#include "supervision/RecordedEvent.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>

#include <optional>

class Clock;
class OperatorChannel;
class TableContent;

// The Event log: one row per recorded event (time, device, text), appended in call order, kept
// in "Log.dbt" in the program's directory and capped so it cannot grow without bound. Each new
// entry goes to the journal beside that file at once; "Log.dbt" is rewritten only at its save
// points, from a snapshot on a worker, and loading it replays the journal's entries it does not
// hold yet. An entry the disk refuses stays in memory and is written again until the disk takes
// it.
class EventLog final : public QObject, public EventRecorder
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventLog)

public:
    static constexpr int kMaxRows = 30000; // header included
    static constexpr int kTrimRows = 5000;
    static constexpr QStringView kFileName = u"Log.dbt";
    static constexpr QStringView kJournalName = u"Log.jnl";

    // A failure to make entries durable is reported to the operator through operatorChannel.
    EventLog(const Clock &clock, const QString &programDir, OperatorChannel &operatorChannel,
             QObject *parent = nullptr);

    Table &table() { return m_table; }
    const Table &table() const { return m_table; }
    // Rows of the log including the header row; always equal to the table's row count once an
    // entry has been written or the file loaded.
    int LogCount() const { return m_logCount; }

    // Checked while English is in force; chooses the text of each new entry.
    bool checkLanguage() const { return m_english; }
    void setCheckLanguage(bool english) { m_english = english; }

    // Records the event under code, about device when the code carries one: its name goes to
    // the device column, and the event passed on carries its row and phone as well. An unknown
    // code records nothing. The time written is the clock's current time. Never throws: an entry
    // the journal cannot take is kept in memory and written again later.
    void AddToLog(QStringView code, const EventDevice &device);
    // An event about no device, or about a device text alone (the link's own events).
    void AddToLog(QStringView code, const QString &dev = {}) override;
    // Row row (from 1) read back as the event it records; nothing for a row without a date
    // (the empty log's blank row). The file keeps only time, device text and text: the code is
    // the one whose text, in either language, the entry holds; the phone and the device's row
    // are not known.
    std::optional<RecordedEvent> storedEvent(int row) const;

    // Loads "Log.dbt" when it exists, replays the journal entries recorded after it and opens
    // the journal for the next ones. A file that fails to load is copied aside unchanged and
    // the log starts from the journal's entries alone, the journal copied aside as well. A
    // journal that does not extend the file, or has damaged records, is copied aside before it
    // is written again. Throws, once all that is done, the message naming every file and copy.
    void LoadLog();
    // Writes the entries waiting for the journal, then has the whole log, header included,
    // written from a snapshot taken now, on the file's worker; the journal keeps only what came
    // after the snapshot once the file is on the disk. A file that cannot be written is reported
    // and stays as it was, and the save is tried again after the flush delay. The empty log that
    // replaced a file that did not load is not written over it: only once something has been
    // recorded.
    void SaveLog();
    // The table SaveLog would write now, or nothing when it would leave the file as it is.
    std::optional<TableContent> fileContent();
    // Waits until every save and sync asked for so far is done.
    void waitForSaves() { m_writes.waitForWrites(); }
    // Makes every entry recorded so far durable: data-syncs the journal on the worker, or saves
    // the whole log when a trim happened, the journal reached its bound or could not take an
    // entry. A failure is reported to the operator, once until the whole log is saved again,
    // and the flush is tried again after the flush delay.
    void flushEntries();
    // From now on, entries are flushed delayMs after the first of each burst.
    void startFlushing(int delayMs);
    void stopFlushing();

    QString filePath() const;
    QString journalPath() const;

    // A log loaded with more rows than the cap loses its oldest entries at once, in as many
    // whole trims as bring it within the cap, rather than one trim per new entry. True when
    // it did.
    static bool trimOversized(Table &log);

signals:
    // An entry has just been added (not yet necessarily durable).
    void entryRecorded(const RecordedEvent &entry);

private:
    void resetEmpty();
    bool mayWriteFile() const;
    // Appends one row of cells, trimming the oldest entries as a new entry does.
    int appendRow(const QStringList &cells);
    // Hands the waiting entries to the journal, in order, up to the first it refuses.
    void writePending();
    // Opens the journal after a load; each problem found is added to problems.
    void openJournal(bool tableLoaded, const QByteArray &base, QStringList &problems);
    // The worker's part of SaveLog: the file, then the journal after it.
    void writeOnWorker(const TableContent &content, qint64 mark, bool rebaseJournal);
    void saveFailed(const QString &message);
    void scheduleFlush();

    const Clock &m_clock;
    QString m_programDir;
    Table m_table;
    int m_logCount = 1;
    bool m_english = false;
    bool m_fileUnread = false;
    EventJournal m_journal;
    // Recorded, not yet in the journal.
    QList<QStringList> m_pending;
    bool m_saveDue = false;
    int m_saving = 0; // snapshots handed to the worker and not yet written
    QTimer m_flushTimer;
    int m_flushDelayMs = 0;
    bool m_flushing = false;
    // Last member, so it is destroyed first: it waits for the writes under way.
    FileWorker m_writes;
};
