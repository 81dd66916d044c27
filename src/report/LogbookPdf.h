#pragma once

#include "report/LogbookTexts.h"

#include <QString>

#include <functional>

struct Logbook;

// The logbook as a PDF: a cover with the totals and the two charts, the per-device table and the
// list of faults and events. Every text is drawn as plain text.
namespace LogbookPdf {

using Progress = std::function<void(int percent)>;

// Atomic, like every save: a failed write leaves an earlier file and throws.
void write(const Logbook &book, const LogbookTexts &texts, const QString &fileName,
           const Progress &progress = {});

} // namespace LogbookPdf
