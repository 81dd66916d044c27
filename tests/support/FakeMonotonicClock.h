/*
 * A MonotonicClock whose reading is the public field now, which starts at 1000.
 */
#pragma once

#include "modem/MonotonicClock.h"

class FakeMonotonicClock : public MonotonicClock
{
public:
    qint64 msecs() const override { return now; }
    qint64 now = 1000;
};
