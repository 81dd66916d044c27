#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// A steady stream of low-battery and restore SMS from a range of devices at a given rate, for
// measuring the console under load: how many it acknowledged and how long each acknowledgement
// took. Device i of the range sends "020", then "021" on the next pass, and so on.
class SmsStream final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmsStream)

public:
    using Clock = std::chrono::steady_clock;

    struct Plan
    {
        double rate = 0;        // SMS per second
        qint64 count = 0;       // SMS in all
        qint64 firstNumber = 0; // the first device's nine digits after the national "0"
        qint64 devices = 0;
    };
    // "RATE COUNT FIRST_PHONE DEVICES", the phone in national form ("0888000001").
    static std::optional<Plan> parse(const QString &arguments);

    // send puts one packet content on the line; report prints the summary line.
    SmsStream(const Plan &plan, std::function<void(const QByteArray &)> send,
              std::function<void(const QString &)> report, QObject *parent = nullptr);

    void start();
    bool isRunning() const { return m_running; }
    // The oldest SMS of the stream not yet acknowledged has been.
    void acknowledged();
    // The console connected again: what it had not acknowledged it never will.
    void connectionRestarted();

    // Waiting this long after the last SMS for acknowledgements, then the summary.
    static constexpr int kAckWaitMs = 10000;

private:
    void sendDue();
    void finishIfDone();
    void finish();

    Plan m_plan;
    std::function<void(const QByteArray &)> m_send;
    std::function<void(const QString &)> m_report;
    QTimer m_pace;
    QTimer m_ackWait;
    bool m_running = false;
    qint64 m_sent = 0;
    qint64 m_unacknowledged = 0; // dropped by a new connection
    Clock::time_point m_began;
    Clock::time_point m_lastSent;
    std::deque<Clock::time_point> m_onLine; // send times, oldest first
    std::vector<Clock::duration> m_latencies;
};
