#pragma once

#include "storage/Backup.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>

// The start-up and daily backup: the first one a moment after start, then one a day. The
// archive is written on a worker of its own, so compressing a grown site's files never holds
// the windows; any failure is reported to the operator.
class OperatorChannel;

class BackupSchedule final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupSchedule)

public:
    // automatic tells, at each run, whether the operator wants automatic backups.
    BackupSchedule(Backup &backup, std::function<bool()> automatic,
                   OperatorChannel &operatorChannel, QObject *parent = nullptr);

    // The first run comes after firstMs; from then on the runs are dailyMs apart.
    void start(int firstMs, int dailyMs);
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

    void BackupTimerTimer();

private:
    Backup &m_backup;
    std::function<bool()> m_automatic;
    OperatorChannel &m_operator;
    QTimer m_timer;
    int m_dailyMs = 0;
    // Last member, so it is destroyed first: it waits for a running write.
    QThreadPool m_worker;
};
