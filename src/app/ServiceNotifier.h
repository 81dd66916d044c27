#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Console;

// Tells the service manager that started the console how it is: ready once start-up has run
// to its end, a one-line status whenever it changes, the watchdog's ping at half the period
// the manager asks for, and stopping when the exit steps begin. The ping goes out only when the
// system tick has run since the last one, so stopped timers or a hung window thread get the
// console restarted. Without a service manager (no NOTIFY_SOCKET) it sends nothing.
class ServiceNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceNotifier)

public:
    explicit ServiceNotifier(Console &console, QObject *parent = nullptr);

    // A service manager started the console and listens.
    bool active() const { return m_active; }

private:
    void send(const QByteArray &state);
    void refreshStatus();
    void ping();
    QString statusLine() const;

    Console &m_console;
    bool m_active;
    bool m_ticked = false;
    QTimer m_watchdog;
    QString m_status;
};
