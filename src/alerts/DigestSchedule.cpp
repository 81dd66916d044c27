/*
 * Emits due at most once per local date, on the first timer check that falls within the configured
 * hour; the timer runs only after configure enabled it.
 */
#include "alerts/DigestSchedule.h"

#include "common/Clock.h"
#include "common/UnixTime.h"

DigestSchedule::DigestSchedule(const Clock &clock, int checkMs, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(this)
{
    m_timer.setInterval(checkMs);
    connect(&m_timer, &QTimer::timeout, this, &DigestSchedule::check);
}

void DigestSchedule::configure(bool enabled, int hour)
{
    m_hour = hour;
    if (enabled)
        m_timer.start();
    else
        m_timer.stop();
}

void DigestSchedule::check()
{
    const QDateTime now = UnixTime::toLocal(m_clock.now());
    // Checks act only within m_hour, so the check interval must be under an hour for the hour to
    // be seen each day; m_sentOn stops further checks that same day.
    if (now.time().hour() != m_hour || now.date() == m_sentOn)
        return;
    m_sentOn = now.date();
    emit due();
}
