#pragma once

#include <QtGlobal>

// Milliseconds on a clock that never jumps with the wall clock. Time-outs of the link are
// measured on it; tests inject one they can advance.
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    virtual qint64 msecs() const = 0;
};
