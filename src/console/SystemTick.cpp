/*
 * Wraps a repeating timer; each timeout adds one to the tick count before emitting ticked, so
 * listeners see the new count.
 */
#include "console/SystemTick.h"

SystemTick::SystemTick(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &SystemTick::SystemTimerTimer);
}

void SystemTick::start(int intervalMs)
{
    m_timer.start(intervalMs);
}

void SystemTick::stop()
{
    m_timer.stop();
}

void SystemTick::SystemTimerTimer()
{
    ++m_secondsCounter;
    emit ticked();
}
