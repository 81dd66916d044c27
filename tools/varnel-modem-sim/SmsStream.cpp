/*
 * Sends a planned burst of SMS packets at a fixed rate across a range of device numbers, and
 * measures how long acknowledgements take. parse() turns "rate count firstPhone devices" into a
 * Plan. start() stamps the beginning and runs a 2 ms precise timer whose ticks send whatever is
 * due. Each send time joins m_onLine; acknowledged() pops the oldest and records its latency,
 * while connectionRestarted() writes the rest off as unacknowledged. Once all are sent, the run
 * ends when the line is empty or after kAckWaitMs, and finish() reports only once.
 */
#include "SmsStream.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPaceMs = 2;
constexpr qint64 kLastNumber = 999999999;

double milliseconds(SmsStream::Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

qint64 nanoseconds(SmsStream::Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

} // namespace

std::optional<SmsStream::Plan> SmsStream::parse(const QString &arguments)
{
    const QStringList fields = arguments.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() != 4)
        return std::nullopt;
    Plan plan;
    bool rateOk = false;
    bool countOk = false;
    bool firstOk = false;
    bool devicesOk = false;
    plan.rate = fields[0].toDouble(&rateOk);
    plan.count = fields[1].toLongLong(&countOk);
    const QString &phone = fields[2];
    // Drops the leading 0: "0123456789" gives 123456789.
    plan.firstNumber = phone.mid(1).toLongLong(&firstOk);
    plan.devices = fields[3].toLongLong(&devicesOk);
    const bool national = phone.size() == 10 && phone.front() == u'0';
    // The last device number must stay within nine digits: firstNumber + devices − 1 ≤ 999999999.
    if (!rateOk || !countOk || !firstOk || !devicesOk || !national || !(plan.rate > 0) ||
        plan.rate > 100000 || plan.count < 1 || plan.devices < 1 ||
        plan.firstNumber + plan.devices - 1 > kLastNumber)
        return std::nullopt;
    return plan;
}

SmsStream::SmsStream(const Plan &plan, std::function<void(const QByteArray &)> send,
                     std::function<void(const QString &)> report, QObject *parent)
    : QObject(parent)
    , m_plan(plan)
    , m_send(std::move(send))
    , m_report(std::move(report))
{
    m_pace.setTimerType(Qt::PreciseTimer);
    m_pace.setInterval(kPaceMs);
    connect(&m_pace, &QTimer::timeout, this, &SmsStream::sendDue);
    m_ackWait.setSingleShot(true);
    m_ackWait.setInterval(kAckWaitMs);
    connect(&m_ackWait, &QTimer::timeout, this, &SmsStream::finish);
}

void SmsStream::start()
{
    m_running = true;
    m_latencies.reserve(size_t(m_plan.count));
    m_began = Clock::now();
    m_pace.start();
    sendDue();
}

void SmsStream::sendDue()
{
    // As many as the rate allows by now, so a late timer catches up instead of slowing down.
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_began).count();
    // Worked number: rate 100 with 0.034 s elapsed gives floor(3.4) + 1 = 4 due, capped at count.
    // The +1 sends the first SMS at time zero.
    const qint64 due = std::min(m_plan.count, qint64(std::floor(elapsed * m_plan.rate)) + 1);
    for (; m_sent < due; ++m_sent) {
        const qint64 device = m_sent % m_plan.devices;
        // Devices are used in turn; every other full pass sends 021 instead of 020. With 3
        // devices, SMS 0–2 carry 020 and SMS 3–5 carry 021.
        const bool restore = (m_sent / m_plan.devices) % 2 == 1;
        const QByteArray number =
            QByteArray::number(m_plan.firstNumber + device).rightJustified(9, '0');
        m_lastSent = Clock::now();
        m_onLine.push_back(m_lastSent);
        m_send("X+359" + number + '#' + (restore ? "021" : "020"));
    }
    if (m_sent == m_plan.count) {
        m_pace.stop();
        // Starts the acknowledgement deadline, so lost acknowledgements cannot keep the stream
        // running for ever.
        m_ackWait.start();
        finishIfDone();
    }
}

void SmsStream::acknowledged()
{
    if (m_onLine.empty())
        return;
    m_latencies.push_back(Clock::now() - m_onLine.front());
    m_onLine.pop_front();
    finishIfDone();
}

void SmsStream::connectionRestarted()
{
    m_unacknowledged += qint64(m_onLine.size());
    m_onLine.clear();
    finishIfDone();
}

void SmsStream::finishIfDone()
{
    if (m_running && m_sent == m_plan.count && m_onLine.empty())
        finish();
}

void SmsStream::finish()
{
    if (!m_running)
        return;
    m_running = false;
    m_pace.stop();
    m_ackWait.stop();
    m_unacknowledged += qint64(m_onLine.size());
    m_onLine.clear();
    std::sort(m_latencies.begin(), m_latencies.end());
    const auto percentile = [this](double p) {
        if (m_latencies.empty())
            return 0.0;
        // Nearest rank: with 100 latencies, p50 gives rank 50, i.e. index 49, and p = 1.0 gives
        // the maximum. The clamp keeps the rank at least 1.
        const size_t rank = size_t(std::ceil(p * double(m_latencies.size())));
        return milliseconds(m_latencies[std::clamp<size_t>(rank, 1, m_latencies.size()) - 1]);
    };
    m_report(
        u"stream sent=%1 acknowledged=%2 unacknowledged=%3 p50_ms=%4 p99_ms=%5 max_ms=%6 "
        u"rate=%7 began_ns=%8 last_sent_ns=%9"_s.arg(m_sent)
            .arg(qint64(m_latencies.size()))
            .arg(m_unacknowledged)
            .arg(percentile(0.50), 0, 'f', 2)
            .arg(percentile(0.99), 0, 'f', 2)
            .arg(percentile(1.0), 0, 'f', 2)
            .arg(m_sent /
                     std::max(1e-9, std::chrono::duration<double>(m_lastSent - m_began).count() +
                                        1.0 / m_plan.rate),
                 0, 'f', 1)
            .arg(nanoseconds(m_began))
            .arg(nanoseconds(m_lastSent)));
}
