/*
 * Converts between Unix time and wall-clock dates, and turns them into text, using UTC fields
 * throughout so that no time-zone shift applies. The table, long and trace forms go through
 * dateTime, which builds the text from wallClock's arithmetic. It falls back to a QDateTime
 * pattern only for years outside wallClock's range. The stamp forms always use a pattern.
 * fromTableFormat checks the text's shape and the calendar, then fromCivil, the inverse of
 * wallClock, turns the fields into seconds.
 */
#include "common/UnixTime.h"

#include <QTimeZone>

#include <optional>

namespace UnixTime {

namespace {

// Goes through toLocal, so the pattern sees the UTC fields as the wall clock.
QString format(qint64 seconds, QStringView pattern)
{
    return toLocal(seconds).toString(pattern);
}

struct WallClock
{
    int year, month, day, hour, minute, second;
};

// The calendar fields by plain arithmetic: tables and trace lines format thousands of times per
// rebuild, and a pattern-driven QDateTime costs about a microsecond each. Years outside
// 1000-9999 are left to QDateTime, whose rendering of them the callers keep.
std::optional<WallClock> wallClock(qint64 seconds)
{
    constexpr qint64 kDay = 86400;
    // 1000-01-01 and 10000-01-01 as seconds since 1970.
    if (seconds < -30610224000 || seconds >= 253402300800)
        return std::nullopt;
    // Division truncates toward zero, so a negative time needs its day moved back: -1 gives days 0
    // and rest -1, then rest 86399 and days -1, that is 1969-12-31 23:59:59.
    qint64 days = seconds / kDay;
    qint64 rest = seconds % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    // Days since 1970 to a proleptic Gregorian date, counted in 400-year eras from 0000-03-01.
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // Traced for days 0: z 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306,
    // shiftedMonth 10, so day 1, month 1, and year 369 + 1600 + 1 = 1970, as January and February
    // count with the previous era year.
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return WallClock{year, month, day, int(rest / 3600), int(rest / 60 % 60), int(rest % 60)};
}

void appendNumber(QString &out, int value, int minDigits)
{
    char16_t digits[4];
    int count = 0;
    // Digits come out lowest first and are written back in reverse; four are enough as wallClock
    // keeps years below 10000. Example: 7 with minDigits 2 gives "07".
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 4);
    for (int pad = count; pad < minDigits; ++pad)
        out += u'0';
    while (count > 0)
        out += QChar(digits[--count]);
}

// "d.m.yyyy h:mm[:ss]" with the day, month and hour padded to two digits when asked.
QString dateTime(qint64 seconds, bool padded, bool withSeconds, QStringView fallbackPattern)
{
    const std::optional<WallClock> t = wallClock(seconds);
    if (!t)
        return format(seconds, fallbackPattern);
    const int width = padded ? 2 : 1;
    QString out;
    out.reserve(19);
    // The day is two digits in every form, as in the fallback patterns; only the month and hour
    // follow padded.
    appendNumber(out, t->day, 2);
    out += u'.';
    appendNumber(out, t->month, width);
    out += u'.';
    appendNumber(out, t->year, 4);
    out += u' ';
    appendNumber(out, t->hour, width);
    out += u':';
    appendNumber(out, t->minute, 2);
    if (withSeconds) {
        out += u':';
        appendNumber(out, t->second, 2);
    }
    return out;
}

} // namespace

qint64 fromLocal(const QDateTime &local)
{
    // The date and time fields stay as they are and their zone becomes UTC, so 10:00 local is
    // 10:00 in the seconds whatever the zone.
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

QDateTime toLocal(qint64 seconds)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    return QDateTime(utc.date(), utc.time(), QTimeZone::utc());
}

QString tableFormat(qint64 seconds)
{
    return dateTime(seconds, true, false, u"dd.MM.yyyy hh:mm");
}

qint64 fromCivil(int year, int month, int day, int hour, int minute)
{
    // Days since 1970 from a proleptic Gregorian date, counted in 400-year eras from 0000-03-01.
    const qint64 y = month <= 2 ? year - 1 : year;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yearOfEra = y - era * 400;
    // March counts as month 0 so the leap day ends the year: 1970-01-01 gives y 1969, yearOfEra
    // 369, dayOfYear 306, dayOfEra 135080 and days 0.
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const qint64 days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + hour * 3600 + minute * 60;
}

std::optional<qint64> fromTableFormat(QStringView text)
{
    // "dd.mm.yyyy hh:nn": digits at every place but the separators.
    static constexpr QStringView kShape = u"00.00.0000 00:00";
    if (text.size() != kShape.size())
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool digitWanted = kShape[i] == u'0';
        const bool digit = text[i] >= u'0' && text[i] <= u'9';
        // A digit where a separator stands, a non-digit where a digit stands, or the wrong
        // separator all refuse the text.
        if (digitWanted != digit || (!digitWanted && text[i] != kShape[i]))
            return std::nullopt;
    }
    const auto number = [text](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i)
            value = value * 10 + (text[i].unicode() - u'0');
        return value;
    };
    const int day = number(0, 2), month = number(3, 2), year = number(6, 4);
    const int hour = number(11, 2), minute = number(14, 2);
    // Checked here because fromCivil takes its fields as valid; "29.02.2023 10:00" is refused, as
    // February 2023 has 28 days.
    if (month < 1 || month > 12 || hour > 23 || minute > 59 || day < 1 ||
        day > QDate(year, month, 1).daysInMonth())
        return std::nullopt;
    return fromCivil(year, month, day, hour, minute);
}

QString longFormat(qint64 seconds)
{
    return dateTime(seconds, true, true, u"dd.MM.yyyy hh:mm:ss");
}

QString traceFormat(qint64 seconds)
{
    return dateTime(seconds, false, true, u"dd.M.yyyy h:mm:ss");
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
    // Keeps the low 32 bits: 2147483648 becomes -2147483648.
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(seconds)));
}

} // namespace UnixTime
