#include "modem/PacketDetector.h"

#include "modem/MonotonicClock.h"

#include <cstring>

namespace {
constexpr char kStart = 0x02;
constexpr char kEnd = 0x03;
} // namespace

PacketDetector::PacketDetector(const MonotonicClock &clock, Sink sink, AbandonSink abandoned)
    : m_clock(clock)
    , m_sink(std::move(sink))
    , m_abandoned(std::move(abandoned))
{
}

void PacketDetector::feed(QByteArrayView bytes)
{
    // One reading per chunk: its bytes arrived together, and a busy line starts thousands of
    // packets a second.
    const qint64 now = m_clock.msecs();
    if (m_collecting && now - m_startedAt >= kTimeoutMs)
        abandon(Abandon::TimedOut);

    const char *pos = bytes.data();
    const char *const end = pos + bytes.size();
    const quint64 generation = m_generation;
    while (pos < end) {
        const auto left = static_cast<size_t>(end - pos);
        if (!m_collecting) {
            const auto *start = static_cast<const char *>(std::memchr(pos, kStart, left));
            if (!start)
                return;
            m_collecting = true;
            m_startedAt = now;
            m_content.resize(0);
            pos = start + 1;
            continue;
        }
        const auto *stop = static_cast<const char *>(std::memchr(pos, kEnd, left));
        const qsizetype take = (stop ? stop : end) - pos;
        if (m_content.size() + take > kMaxContent) {
            // Keep scanning after the cut: the next start byte begins a fresh packet.
            pos += kMaxContent - m_content.size();
            abandon(Abandon::TooLong);
            continue;
        }
        if (!stop) {
            m_content.append(pos, take);
            return;
        }
        // A packet that arrived whole in this chunk is delivered where it lies, without a copy.
        QByteArrayView content(pos, take);
        if (!m_content.isEmpty()) {
            m_content.append(pos, take);
            content = m_content;
        }
        pos = stop + 1;
        m_collecting = false;
        m_sink(content);
        if (m_generation != generation)
            return;
        if (!m_content.isEmpty())
            m_content.resize(0);
    }
}

void PacketDetector::reset()
{
    m_collecting = false;
    m_content = QByteArray();
    ++m_generation;
}

void PacketDetector::abandon(Abandon why)
{
    const qsizetype collected = m_content.size();
    m_collecting = false;
    m_content = QByteArray();
    if (m_abandoned)
        m_abandoned(why, collected);
}
