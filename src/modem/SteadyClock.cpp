/*
 * Reports milliseconds elapsed since construction, from a started QElapsedTimer.
 */
#include "modem/SteadyClock.h"

SteadyClock::SteadyClock()
{
    m_timer.start();
}

qint64 SteadyClock::msecs() const
{
    return m_timer.elapsed();
}
