#pragma once

#include "modem/MonotonicClock.h"

#include <QElapsedTimer>

// The running system's monotonic clock.
class SteadyClock final : public MonotonicClock
{
public:
    SteadyClock();
    qint64 msecs() const override;

private:
    QElapsedTimer m_timer;
};
