#include "common/SystemClock.h"

#include "common/UnixTime.h"

#include <QDateTime>

namespace {
// Offsets lie within a day either way; stored shifted so that they are never negative.
constexpr qint64 kOffsetBias = 1 << 17;
constexpr qint64 kOffsetSpan = 1 << 18;
} // namespace

qint64 SystemClock::now() const
{
    const qint64 utc = QDateTime::currentSecsSinceEpoch();
    if (utc < 0)
        return UnixTime::fromLocal(QDateTime::currentDateTime());
    const qint64 minute = utc / 60;
    qint64 packed = m_minuteAndOffset.load(std::memory_order_relaxed);
    if (packed == 0 || packed / kOffsetSpan != minute) {
        const int offset = QDateTime::fromSecsSinceEpoch(minute * 60).offsetFromUtc();
        packed = minute * kOffsetSpan + offset + kOffsetBias;
        m_minuteAndOffset.store(packed, std::memory_order_relaxed);
    }
    return utc + packed % kOffsetSpan - kOffsetBias;
}
