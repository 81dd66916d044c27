/*
 * Reports the console's state to a service manager over the notify socket: ready with a first
 * status once the console has started, a new status only when its text changes, and stopping when
 * the exit steps begin. Watchdog pings go out on a timer at half the manager's period, each one
 * only if the system tick fired since the previous ping.
 */
#include "app/ServiceNotifier.h"

#include "console/Console.h"

#include <systemd/sd-daemon.h>

using namespace Qt::StringLiterals;

ServiceNotifier::ServiceNotifier(Console &console, QObject *parent)
    : QObject(parent)
    , m_console(console)
    , m_active(!qEnvironmentVariableIsEmpty("NOTIFY_SOCKET"))
{
    if (!m_active)
        return;
    connect(&console, &Console::started, this, [this] {
        m_status = statusLine();
        send("READY=1\nSTATUS=" + m_status.toUtf8());
    });
    connect(&console.systemTick(), &SystemTick::ticked, this, [this] {
        m_ticked = true;
        refreshStatus();
    });
    connect(&console, &Console::stopping, this, [this] {
        m_watchdog.stop();
        send("STOPPING=1");
    });

    // Also checks that the period is meant for this process (WATCHDOG_PID).
    uint64_t periodUs = 0;
    if (sd_watchdog_enabled(0, &periodUs) > 0 && periodUs > 0) {
        m_watchdog.setTimerType(Qt::PreciseTimer);
        // The period comes in microseconds, so dividing by 2000 gives half of it in milliseconds:
        // 30,000,000 µs gives a ping every 15,000 ms.
        m_watchdog.setInterval(std::chrono::milliseconds(periodUs / 2000));
        connect(&m_watchdog, &QTimer::timeout, this, &ServiceNotifier::ping);
        m_watchdog.start();
    }
}

void ServiceNotifier::send(const QByteArray &state)
{
    // A manager that went away is no reason to stop supervising: the result is not needed.
    sd_notify(0, state.constData());
}

void ServiceNotifier::refreshStatus()
{
    const QString line = statusLine();
    // An unchanged line is not sent again, so each tick costs only one string comparison.
    if (line == m_status)
        return;
    m_status = line;
    send("STATUS=" + line.toUtf8());
}

void ServiceNotifier::ping()
{
    if (!m_ticked)
        return;
    // Cleared here, so the next ping needs a fresh tick in between.
    m_ticked = false;
    send("WATCHDOG=1");
}

QString ServiceNotifier::statusLine() const
{
    Console &console = m_console;
    QString line = u"COM%1 %2, GSM %3, %4 with communication problems, %5 with battery problems"_s
                       .arg(console.settings().comNumber)
                       .arg(console.link().isOpen() ? u"open"_s : u"closed"_s,
                            console.modemState().gsmReady() ? u"ready"_s : u"not ready"_s)
                       .arg(console.commProblems().TroubleDevices())
                       .arg(console.battProblems().BatteryProblemsCount());
    if (console.periodicTest().PeriodicTestStarted())
        line += u", periodic test running"_s;
    return line;
}
