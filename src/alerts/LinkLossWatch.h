#pragma once

#include <QObject>
#include <QTimer>

class Clock;

// Tells when the controller has been gone for a while, and when it is back after that: a short
// loss that heals by itself is no one's business.
class LinkLossWatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkLossWatch)

public:
    explicit LinkLossWatch(const Clock &clock, int minuteMs = 60000, QObject *parent = nullptr);

    void setMinutes(int minutes) { m_minutes = minutes; }

    // The port went away while connected.
    void onPortLost();
    // The link shows itself connected (or not).
    void onConnectionShown(bool connected);

signals:
    void lost(qint64 since);
    void back(qint64 since, qint64 now);

private:
    const Clock &m_clock;
    int m_minuteMs;
    int m_minutes = 10;
    QTimer m_timer;
    qint64 m_lostAt = 0;
    bool m_lost = false;
    bool m_announced = false;
};
