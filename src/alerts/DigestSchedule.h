#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

class Clock;

// The daily summary's hour: due once a day, in the first check within that hour.
class DigestSchedule final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DigestSchedule)

public:
    explicit DigestSchedule(const Clock &clock, int checkMs = 60000, QObject *parent = nullptr);

    // Off while disabled; hour 0 to 23 of the local clock.
    void configure(bool enabled, int hour);
    // One look at the clock (the timer's work).
    void check();

signals:
    void due();

private:
    const Clock &m_clock;
    QTimer m_timer;
    int m_hour = 8;
    QDate m_sentOn;
};
