#pragma once

#include "storage/Backup.h"

#include <QObject>
#include <QTimer>

#include <functional>

class BackupWriter;
class OperatorChannel;

// The start-up and daily backup: the first one a moment after start, then one a day. The files
// are taken here and the archive is left to the writer; any failure is reported to the operator.
class BackupSchedule final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupSchedule)

public:
    // automatic tells, at each run, whether the operator wants automatic backups.
    BackupSchedule(Backup &backup, BackupWriter &writer, std::function<bool()> automatic,
                   OperatorChannel &operatorChannel, QObject *parent = nullptr);

    // The first run comes after firstMs; from then on the runs are dailyMs apart.
    void start(int firstMs, int dailyMs);
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

    void BackupTimerTimer();

private:
    Backup &m_backup;
    BackupWriter &m_writer;
    std::function<bool()> m_automatic;
    OperatorChannel &m_operator;
    QTimer m_timer;
    int m_dailyMs = 0;
};
