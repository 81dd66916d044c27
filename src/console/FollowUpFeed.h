#pragma once

#include "followup/FollowUpRecords.h"

#include <QObject>
#include <QTimer>

class Console;
struct RecordedEvent;

// The follow-up book of the running console, in "FollowUp.bin" beside the Event log: faults
// opened and closed from the events as they are recorded and from the controller's link as the
// alerts see it, and the operator's entries. What is written reaches the disk within a second.
class FollowUpFeed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FollowUpFeed)

public:
    static constexpr int kSyncDelayMs = 1000;

    explicit FollowUpFeed(Console &console, QObject *parent = nullptr);
    ~FollowUpFeed() override;

    // At start-up, once the Event log is loaded; a refused file is told to the operator.
    void load();
    const FollowUpBook &book() const { return m_records.book(); }
    QString filePath() const { return m_records.fileName(); }
    // A person's entry or correction. Throws VarnelError with the book's refusal, or when the
    // file cannot be written.
    void record(const FollowUpEntry &entry);

signals:
    // An entry has been added to the book.
    void changed();

private:
    void onEventRecorded(const RecordedEvent &event);
    // The console's own entries; a file that cannot take them is told once until it can.
    void keep(const QList<FollowUpEntry> &entries);
    void sync();

    Console &m_console;
    FollowUpRecords m_records;
    QTimer m_sync;
    bool m_loaded = false;
    bool m_failureReported = false;
};
