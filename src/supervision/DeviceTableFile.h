#pragma once

#include "storage/EventJournal.h"
#include "storage/FileWorker.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>

class Clock;
class OperatorChannel;
class Table;
class TableContent;

// "Devices.bin" and the journal of battery marks beside it. A mark costs a short append on a
// worker, synced within the flush delay, instead of a rewrite of the whole file: the file is
// rewritten from a snapshot of the table only once the journal has grown past its bound, an
// hour after its last rewrite, and at every save point. Every write (the journal's appends and
// syncs, the file, the journal's reset after it) runs on one worker, in the order it was asked
// for, so the window thread only takes the snapshot. Loading replays the marks journaled after
// the file was written.
class DeviceTableFile final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceTableFile)

public:
    static constexpr QStringView kJournalName = u"Devices.jnl";
    // The journal's bound: this many bytes, or an eighth of the file when that is more, so a
    // rewrite costs the journal's growth at most eight times over while replay stays short.
    static constexpr qint64 kRewriteBytes = 64 * 1024;
    static constexpr qint64 kRewriteSeconds = 3600;

    // Failures to write are reported to the operator through operatorChannel, once until the
    // file has been written again.
    DeviceTableFile(Table &devices, const QString &filePath, const Clock &clock,
                    OperatorChannel &operatorChannel, QObject *parent = nullptr);
    ~DeviceTableFile() override;

    QString journalPath() const { return m_journalPath; }

    // Loads the file into the table and gives its digest for openJournal; throws as the table
    // loaders do.
    QByteArray read();
    // Applies the marks journaled after the file of that digest was written and goes on
    // journaling after them. A journal that does not follow the file, or with damaged records,
    // is kept aside first and reported.
    void openJournal(const QByteArray &fileDigest);

    // Journals the Battery cell of row as it is now.
    void mark(int row);
    // Snapshots the table and has it written; a file held as damaged is left alone.
    void save();
    // Makes the marks so far durable: syncs the journal, or writes the file when the journal is
    // past its bound, the file is an hour old, or the journal or a write failed.
    void flush();
    // From now on, marks are flushed delayMs after the first of each burst.
    void startFlushing(int delayMs);
    // Stops the flush timer, writes what the file lacks and waits until every write is done.
    void finish();
    // Waits until every write asked for so far is done.
    void waitForWrites();

private:
    bool rewriteDue() const;
    void syncJournal();
    void scheduleFlush();
    void writeOnWorker(const TableContent &content, bool resetJournal);

    Table &m_devices;
    const Clock &m_clock;
    OperatorChannel &m_operator;
    QString m_path;
    QString m_journalPath;
    // Used on the worker only, once opened.
    EventJournal m_journal;
    bool m_journalOpen = false;
    int m_marks = 0;           // since the last snapshot
    int m_unsynced = 0;        // journaled since the last sync
    qint64 m_journalBytes = 0; // as the worker will have written it
    qint64 m_fileBytes = 0;
    qint64 m_savedAt = 0;
    int m_writing = 0; // snapshots handed to the worker and not yet written
    bool m_saveDue = false;
    QTimer m_flushTimer;
    int m_flushDelayMs = 0;
    bool m_flushing = false;
    // Last member, so it is destroyed first: it waits for the writes under way.
    FileWorker m_writes;
};
