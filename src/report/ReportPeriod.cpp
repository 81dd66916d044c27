/*
 * Turns Unix times and typed dates into report periods snapped to whole days. A period runs from
 * the first day's start to the last minute of its last day, and lastTwelveMonths and parseDay both
 * end in days() or a day's start.
 */
#include "report/ReportPeriod.h"

#include "common/UnixTime.h"

#include <QDate>

namespace {

constexpr qint64 kDay = 86400;

qint64 startOfDay(qint64 t)
{
    // Floor modulo, so times before 1970 still round down: t = -1 gives ((-1 % 86400) + 86400) %
    // 86400 = 86399, so -86400.
    return t - ((t % kDay) + kDay) % kDay;
}

} // namespace

ReportPeriod ReportPeriod::lastTwelveMonths(qint64 now)
{
    const QDate today = UnixTime::toLocal(now).date();
    const QDate first = today.addMonths(-12);
    return days(UnixTime::fromCivil(first.year(), first.month(), first.day()), now);
}

ReportPeriod ReportPeriod::days(qint64 firstDay, qint64 lastDay)
{
    // Log times have whole minutes, so the last minute of the day closes the period.
    return {startOfDay(firstDay), startOfDay(lastDay) + kDay - 60};
}

std::optional<qint64> ReportPeriod::parseDay(QStringView text)
{
    // The formats are tried in order and the first valid date wins.
    for (const QStringView format : {QStringView(u"yyyy-MM-dd"), QStringView(u"dd.MM.yyyy")}) {
        const QDate date = QDate::fromString(text.toString(), format);
        if (date.isValid())
            return UnixTime::fromCivil(date.year(), date.month(), date.day());
    }
    return std::nullopt;
}
