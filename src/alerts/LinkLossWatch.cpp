/*
 * Delays the news of a lost port: a loss starts a single-shot timer of m_minutes times m_minuteMs,
 * and lost is emitted only if that timer fires before the link shows connected again. back is
 * emitted on a reconnection only after such an announcement.
 */
#include "alerts/LinkLossWatch.h"

#include "common/Clock.h"

LinkLossWatch::LinkLossWatch(const Clock &clock, int minuteMs, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_minuteMs(minuteMs)
    , m_timer(this)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_announced = true;
        emit lost(m_lostAt);
    });
}

void LinkLossWatch::onPortLost()
{
    if (m_lost)
        return;
    m_lost = true;
    m_announced = false;
    m_lostAt = m_clock.now();
    m_timer.start(m_minutes * m_minuteMs);
}

void LinkLossWatch::onConnectionShown(bool connected)
{
    if (!connected || !m_lost)
        return;
    m_timer.stop();
    m_lost = false;
    if (m_announced)
        emit back(m_lostAt, m_clock.now());
    m_announced = false;
}
