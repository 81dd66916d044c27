/*
 * Watches for the wall clock jumping while the program runs. check compares how far the wall clock
 * moved (in seconds) with how far the monotonic clock moved (in ms) since the previous call. When
 * the schedule's times fail clockWrong, or the gap is more than an hour, the alarms are set again
 * from now and a log line is returned.
 */
#include "supervision/ClockGuard.h"

#include "common/Clock.h"
#include "common/UnixTime.h"
#include "config/SettingsFile.h"
#include "modem/MonotonicClock.h"
#include "supervision/TestSchedule.h"

#include <cstdlib>

using namespace Qt::StringLiterals;

ClockGuard::ClockGuard(const Clock &clock, const MonotonicClock &monotonic, TestSchedule &schedule)
    : m_clock(clock)
    , m_monotonic(monotonic)
    , m_schedule(schedule)
{
}

void ClockGuard::restart()
{
    m_wall = m_clock.now();
    m_steadyMs = m_monotonic.msecs();
}

std::optional<QString> ClockGuard::check()
{
    const qint64 now = m_clock.now();
    const qint64 steadyMs = m_monotonic.msecs();
    // Example: the wall clock moves 7210 s while the monotonic clock moves 10,000 ms, so the step
    // is 7,200,000 ms, which is more than kStepMs.
    const qint64 stepMs = (now - m_wall) * 1000 - (steadyMs - m_steadyMs);
    // The baseline moves on every call, so steps are measured from one tick to the next and slow
    // drift never adds up.
    m_wall = now;
    m_steadyMs = steadyMs;

    const qint64 last = m_schedule.LastAlarm();
    const qint64 next = m_schedule.NextAlarm();
    QString found;
    if (SettingsFile::clockWrong(last, next, now)) {
        found = u"last test "_s + UnixTime::longFormat(last) + u", next test "_s +
                UnixTime::longFormat(next) + u", now "_s + UnixTime::longFormat(now);
    } else if (std::llabs(stepMs) > kStepMs) {
        found = u"the clock stepped by "_s + QString::number(stepMs / 1000) + u" s to "_s +
                UnixTime::longFormat(now);
    } else {
        return std::nullopt;
    }
    // The last test is put one period back and the next one kStartDelay ahead; the schedule is not
    // saved here.
    m_schedule.setAlarms(now - SettingsFile::kTestPeriod, now + SettingsFile::kStartDelay);
    return u"clock error while running: "_s + found + u"; next test "_s +
           UnixTime::longFormat(m_schedule.NextAlarm());
}
