// Preloaded into the real console by bench/flood.sh: a 10 ms timer on the window thread, whose
// late runs tell how long that thread was held. Once a second it prints the longest such hold of
// that second, when it ended (on the monotonic clock, so the script can pick the seconds of its
// SMS stream), and how the hold splits: the thread's own CPU time, and its time waiting for a
// processor, which on a busy machine is no fault of the console. The rest is waiting for the
// disk or a lock.
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPeriod = std::chrono::milliseconds(10);
constexpr auto kReportEvery = std::chrono::seconds(1);

// The thread's time on a processor and waiting for one, in nanoseconds, as the scheduler counts.
struct Schedule
{
    long long running = 0;
    long long waiting = 0;
};

Schedule threadSchedule()
{
    Schedule schedule;
    if (FILE *file = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(file, "%lld %lld", &schedule.running, &schedule.waiting) != 2)
            schedule = {};
        std::fclose(file);
    }
    return schedule;
}

double ms(long long ns)
{
    return static_cast<double>(ns) / 1e6;
}

class StallMeter : public QObject
{
public:
    explicit StallMeter(QObject *parent)
        : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kPeriod);
        connect(&m_timer, &QTimer::timeout, this, &StallMeter::tick);
        m_last = m_reported = Clock::now();
        m_lastSchedule = threadSchedule();
        m_timer.start();
    }

private:
    void tick()
    {
        const Clock::time_point now = Clock::now();
        const Schedule schedule = threadSchedule();
        const long long held =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_last - kPeriod).count();
        if (held > m_longest) {
            m_longest = held;
            m_longestEnd = now;
            m_longestSchedule = {schedule.running - m_lastSchedule.running,
                                 schedule.waiting - m_lastSchedule.waiting};
        }
        m_last = now;
        m_lastSchedule = schedule;
        if (now - m_reported < kReportEvery)
            return;
        std::fprintf(stderr, "stall-probe max_ms=%.2f cpu_ms=%.2f runq_ms=%.2f end_ns=%lld\n",
                     ms(m_longest), ms(m_longestSchedule.running), ms(m_longestSchedule.waiting),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                m_longestEnd.time_since_epoch())
                                                .count()));
        m_longest = 0;
        m_longestSchedule = {};
        m_reported = now;
    }

    QTimer m_timer;
    Clock::time_point m_last;
    Clock::time_point m_reported;
    Schedule m_lastSchedule;
    long long m_longest = 0;
    Clock::time_point m_longestEnd;
    Schedule m_longestSchedule;
};

void installMeter()
{
    new StallMeter(qApp);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installMeter)
