#pragma once

#include "common/Clock.h"

#include <atomic>

// The machine's clock. The zone's offset is looked up once a minute, not at every reading: a
// lookup makes the C library check the zone file, which at the serial line's rate cost more
// than the SMS it stamped. Zone changes (daylight saving) fall on whole minutes, so the
// reading stays exact; a zone the operator changes shows within a minute.
class SystemClock final : public Clock
{
public:
    qint64 now() const override;

private:
    // The minute the offset was looked up for and the offset, in one word so that threads
    // reading the clock together never see one without the other.
    mutable std::atomic<qint64> m_minuteAndOffset{0};
};
