#pragma once

#include <QString>

#include <optional>

class Clock;
class MonotonicClock;
class TestSchedule;

// Keeps a clock that is corrected while the console runs from pushing the periodic test away:
// test times no right clock can have given, or a step of the wall clock of more than an hour
// against the monotonic clock, put the next test kStartDelay away, as a start-up does.
class ClockGuard final
{
public:
    static constexpr qint64 kStepMs = 3600 * 1000;

    ClockGuard(const Clock &clock, const MonotonicClock &monotonic, TestSchedule &schedule);

    // Where the two clocks stand now: steps are measured from here on.
    void restart();
    // Run at every tick. When the clock was found wrong the schedule has been mended (not
    // saved) and the line for the port's log says what was found; otherwise nullopt.
    std::optional<QString> check();

private:
    const Clock &m_clock;
    const MonotonicClock &m_monotonic;
    TestSchedule &m_schedule;
    qint64 m_wall = 0;
    qint64 m_steadyMs = 0;
};
