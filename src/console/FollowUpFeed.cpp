/*
 * Keeps the console's follow-up book in step with the running console: recorded events and the
 * supervision loss's lost and back signals become entries that the book composes, and each entry
 * is appended through record. Each record restarts a single-shot timer, so the appends of a burst
 * reach the disk in one sync, and the destructor flushes any sync still pending. Entries from
 * events are made only after load, so that new entries are numbered after those read from the
 * file. A failed write is told to the operator once, until an entry is recorded again.
 */
#include "console/FollowUpFeed.h"

#include "common/Clock.h"
#include "common/VarnelError.h"
#include "console/Console.h"
#include "supervision/RecordedEvent.h"

#include <QDir>

FollowUpFeed::FollowUpFeed(Console &console, QObject *parent)
    : QObject(parent)
    , m_console(console)
    , m_records(QDir(console.paths().programDir).filePath(FollowUpRecords::kFileName.toString()))
{
    // start() restarts a running single-shot timer, so a burst of appends less than a second apart
    // is synced once, one second after the last of them.
    m_sync.setSingleShot(true);
    m_sync.setInterval(kSyncDelayMs);
    connect(&m_sync, &QTimer::timeout, this, &FollowUpFeed::sync);
    connect(&console.eventLog(), &EventLog::entryRecorded, this, &FollowUpFeed::onEventRecorded);
    const SupervisionLoss &loss = console.alerts().supervisionLoss();
    // linkLost gives nothing while a link-lost fault is still unclosed, so repeated losses open
    // one fault.
    connect(&loss, &SupervisionLoss::lost, this, [this](qint64 since, SupervisionLoss::Reason) {
        if (const std::optional<FollowUpEntry> opened = book().linkLost(since))
            keep({*opened});
    });
    connect(&loss, &SupervisionLoss::back, this,
            [this](qint64, qint64 now) { keep(book().linkBack(now)); });
}

// Without this flush, entries from the last second before exit would not be synced.
FollowUpFeed::~FollowUpFeed()
{
    if (m_sync.isActive())
        sync();
}

void FollowUpFeed::load()
{
    m_loaded = true;
    const QString problem = m_records.load(m_console.clock().now());
    if (!problem.isEmpty())
        m_console.operatorChannel().report(problem);
}

void FollowUpFeed::record(const FollowUpEntry &entry)
{
    m_records.record(entry);
    // Reached only when the append did not throw, so a later failure is told again.
    m_failureReported = false;
    m_sync.start();
    emit changed();
}

void FollowUpFeed::onEventRecorded(const RecordedEvent &event)
{
    // Before load the book is not read yet, and the entries it composes are numbered from its
    // size.
    if (!m_loaded)
        return;
    // book() is read again for the opening, so its id follows the closing entries just appended.
    keep(book().closedBy(event));
    if (const std::optional<FollowUpEntry> opened = book().openedBy(event))
        keep({*opened});
}

void FollowUpFeed::keep(const QList<FollowUpEntry> &entries)
{
    for (const FollowUpEntry &entry : entries) {
        try {
            record(entry);
        } catch (const VarnelError &error) {
            if (!std::exchange(m_failureReported, true))
                m_console.operatorChannel().report(error.message());
            // The rest are dropped: their ids follow the refused entry, so none of them could be
            // appended either.
            return;
        }
    }
}

void FollowUpFeed::sync()
{
    try {
        m_records.sync();
    } catch (const VarnelError &error) {
        if (!std::exchange(m_failureReported, true))
            m_console.operatorChannel().report(error.message());
    }
}
