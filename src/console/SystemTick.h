#pragma once

#include <QObject>
#include <QTimer>

// The console's one-second tick, and the count of ticks since start-up that the registration
// wait measures itself by. Ticks stop with the exit steps; none come while the thread hangs.
class SystemTick final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemTick)

public:
    explicit SystemTick(QObject *parent = nullptr);

    void start(int intervalMs);
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    qint64 SecondsCounter() const { return m_secondsCounter; }

    void SystemTimerTimer();

signals:
    void ticked();

private:
    QTimer m_timer;
    qint64 m_secondsCounter = 0;
};
