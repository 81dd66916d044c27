#pragma once

#include "common/Clock.h"

// A clock that stands still until told otherwise.
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 start = 0)
        : m_now(start)
    {
    }
    qint64 now() const override { return m_now; }
    void set(qint64 t) { m_now = t; }
    void advance(qint64 seconds) { m_now += seconds; }

private:
    qint64 m_now;
};
