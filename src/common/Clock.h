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
