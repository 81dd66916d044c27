/*
 * Drives one QTimer whose timeout sends "A" to the controller while the link is open; the other
 * methods only start, stop or re-time it, with the period worked out from the setting by periodMs.
 */
#include "supervision/SupervisionTimer.h"

#include "common/OperatorChannel.h"
#include "config/Settings.h"
#include "modem/ModemLink.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

int SupervisionTimer::periodMs(qint64 unitMs) const
{
    // The setting counts whole units; a fraction is cut off.
    const qint64 ms = qint64(std::trunc(m_settings.supervisionTime())) * unitMs;
    // For example 30.7 with unitMs 1000 gives 30000; a negative setting clamps to 0, and with
    // unitMs 60000 a setting of 40000 (2.4e9 ms) clamps to the int maximum, so the cast never
    // overflows.
    return int(qBound(qint64(0), ms, qint64(std::numeric_limits<int>::max())));
}

SupervisionTimer::SupervisionTimer(const Settings &settings, ModemLink &link,
                                   OperatorChannel &operatorChannel, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_link(link)
    , m_operator(operatorChannel)
{
    connect(&m_timer, &QTimer::timeout, this, &SupervisionTimer::SupervisionTimerTimer);
}

void SupervisionTimer::start(int firstMs)
{
    m_timer.start(firstMs);
}

void SupervisionTimer::stop()
{
    m_timer.stop();
}

void SupervisionTimer::applySettings()
{
    // The interval is set first so that start() without an argument runs on the new period; it is
    // updated even when supervision is off.
    m_timer.setInterval(periodMs(1000));
    if (m_settings.supervision)
        m_timer.start();
    else
        m_timer.stop();
}

void SupervisionTimer::pauseForConnect()
{
    m_timer.stop();
}

void SupervisionTimer::resumeAfterConnect()
{
    if (m_settings.supervision)
        m_timer.start(periodMs(1000));
}

void SupervisionTimer::countInMinutes()
{
    // Until the next connect or settings confirmation.
    m_timer.stop();
    // The countdown restarts from now with the period read as minutes.
    m_timer.start(periodMs(60000));
}

void SupervisionTimer::SupervisionTimerTimer()
{
    // With the port closed this tick is skipped but the timer keeps running, so polls resume once
    // it opens; a failed send is reported to the operator.
    if (m_link.isOpen())
        m_operator.guarded([this] { m_link.SendMessageToModem(u"A"_s, QString()); });
}
