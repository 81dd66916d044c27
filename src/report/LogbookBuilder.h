#pragma once

#include "report/Logbook.h"

#include <functional>

struct ReportSource;

// Derives a logbook from the Event log and the device tables. Each log entry is recognised by
// its event code, whose text may be in either language, so a log written in Bulgarian, in
// English or in both reports the same; entries of no known code or date are passed over.
//
// Devices are matched to log entries by name, as the log records them; where two devices share
// a name the upper one takes the entries, as lookups do elsewhere. A name the tables no longer
// hold is reported under its recorded name.
class LogbookBuilder final
{
public:
    // Told the share done so far, in percent.
    using Progress = std::function<void(int percent)>;

    static Logbook build(const ReportSource &source, const ReportPeriod &period, qint64 now,
                         const QString &site, const Progress &progress = {});
};
