#pragma once

#include "report/LogbookTexts.h"

#include <QString>

struct Logbook;

// The logbook's per-device table as comma-separated text, with a header row.
namespace LogbookCsv {

// Atomic, like every save: a failed write leaves an earlier file and throws.
void write(const Logbook &book, const LogbookTexts &texts, const QString &fileName);

} // namespace LogbookCsv
