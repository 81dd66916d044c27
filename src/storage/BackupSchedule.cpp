#include "storage/BackupSchedule.h"

#include "common/OperatorChannel.h"
#include "storage/BackupWriter.h"

BackupSchedule::BackupSchedule(Backup &backup, BackupWriter &writer,
                               std::function<bool()> automatic, OperatorChannel &operatorChannel,
                               QObject *parent)
    : QObject(parent)
    , m_backup(backup)
    , m_writer(writer)
    , m_automatic(std::move(automatic))
    , m_operator(operatorChannel)
{
    connect(&m_timer, &QTimer::timeout, this, &BackupSchedule::BackupTimerTimer);
}

void BackupSchedule::start(int firstMs, int dailyMs)
{
    m_dailyMs = dailyMs;
    m_timer.start(firstMs);
}

void BackupSchedule::stop()
{
    m_timer.stop();
}

void BackupSchedule::BackupTimerTimer()
{
    // A new interval of a QTimer applies from the next wait on: the daily one after the first.
    if (m_timer.interval() != m_dailyMs)
        m_timer.setInterval(m_dailyMs);
    std::optional<Backup::Snapshot> snapshot;
    // The files are taken here, on this thread, between two of its saves.
    m_operator.guarded([&] { snapshot = m_backup.BackupTimerTimer(m_automatic()); });
    if (!snapshot)
        return;
    m_writer.write(std::move(*snapshot));
}
