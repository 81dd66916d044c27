#pragma once

#include <QtGlobal>

// Source of the current time as Unix time (local wall-clock seconds). Every user of "now" asks
// an injected clock so tests can set the time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 now() const = 0;
};

class SystemClock : public Clock
{
public:
    qint64 now() const override;
};

// A clock that stands still until told otherwise; for tests and simulations.
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 start = 0) : m_now(start) {}
    qint64 now() const override { return m_now; }
    void set(qint64 t) { m_now = t; }
    void advance(qint64 seconds) { m_now += seconds; }

private:
    qint64 m_now;
};
