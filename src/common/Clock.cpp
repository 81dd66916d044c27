/*
 * Reads the local wall-clock time and converts it to Unix time.
 */
#include "common/Clock.h"

#include "common/UnixTime.h"

#include <QDateTime>

qint64 SystemClock::now() const
{
    return UnixTime::fromLocal(QDateTime::currentDateTime());
}
