#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The stretch of time a report covers, in Unix time, both ends included.
struct ReportPeriod
{
    qint64 from = 0;
    qint64 to = 0;

    bool contains(qint64 t) const { return t >= from && t <= to; }

    // From the start of the day twelve months before now's day to the end of now's day.
    static ReportPeriod lastTwelveMonths(qint64 now);
    // Whole days: from the start of the first to the last minute of the last.
    static ReportPeriod days(qint64 firstDay, qint64 lastDay);
    // A day given as "yyyy-mm-dd" or as "dd.mm.yyyy"; nothing for any other text.
    static std::optional<qint64> parseDay(QStringView text);
};
