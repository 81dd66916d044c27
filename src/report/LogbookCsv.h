#pragma once

#include "report/LogbookTexts.h"

#include <QString>

struct Logbook;

// The logbook as comma-separated text, in sections separated by an empty line: the heading
// (title, site, period, date made), what is tested, the per-device table, the faults and
// events, the fault follow-up with its columns to fill in by hand, and the sign-off lines.
// Each table starts with its caption and a header row.
namespace LogbookCsv {

QList<QStringList> records(const Logbook &book, const LogbookTexts &texts);
// Atomic, like every save: a failed write leaves an earlier file and throws.
void write(const Logbook &book, const LogbookTexts &texts, const QString &fileName);

} // namespace LogbookCsv
