// Preloaded into the real console by bench/flood.sh: a 10 ms timer on the window thread, whose
// late runs tell how long that thread was held by something else. Once a second it prints the
// longest such hold of that second and when it ended, on the monotonic clock, so the script can
// pick the seconds of its SMS stream.
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPeriod = std::chrono::milliseconds(10);
constexpr auto kReportEvery = std::chrono::seconds(1);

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
        m_timer.start();
    }

private:
    void tick()
    {
        const Clock::time_point now = Clock::now();
        const Clock::duration held = now - m_last - kPeriod;
        if (held > m_longest) {
            m_longest = held;
            m_longestEnd = now;
        }
        m_last = now;
        if (now - m_reported < kReportEvery)
            return;
        std::fprintf(stderr, "stall-probe max_ms=%.2f end_ns=%lld\n",
                     std::chrono::duration<double, std::milli>(m_longest).count(),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                m_longestEnd.time_since_epoch())
                                                .count()));
        m_longest = Clock::duration::zero();
        m_reported = now;
    }

    QTimer m_timer;
    Clock::time_point m_last;
    Clock::time_point m_reported;
    Clock::duration m_longest{};
    Clock::time_point m_longestEnd;
};

void installMeter()
{
    new StallMeter(qApp);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installMeter)
