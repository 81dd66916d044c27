#include "common/UnixTime.h"

#include <QTimeZone>

namespace UnixTime {

namespace {

QString format(qint64 seconds, QStringView pattern)
{
    return toLocal(seconds).toString(pattern);
}

} // namespace

qint64 fromLocal(const QDateTime &local)
{
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

QDateTime toLocal(qint64 seconds)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    return QDateTime(utc.date(), utc.time(), QTimeZone::utc());
}

QString tableFormat(qint64 seconds)
{
    return format(seconds, u"dd.MM.yyyy hh:mm");
}

QString longFormat(qint64 seconds)
{
    return format(seconds, u"dd.MM.yyyy hh:mm:ss");
}

QString traceFormat(qint64 seconds)
{
    return format(seconds, u"dd.M.yyyy h:mm:ss");
}

QString archiveStamp(qint64 seconds)
{
    return format(seconds, u"yyyyMMdd_hhmm");
}

QString monthYear(qint64 seconds)
{
    return format(seconds, u"MM_yy");
}

QString fileStamp(qint64 seconds)
{
    return format(seconds, u"yyyyMMdd_hhmmss");
}

qint32 toInt32(qint64 seconds)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(seconds)));
}

} // namespace UnixTime
