#pragma once

#include "report/LogbookTexts.h"

#include <QString>

#include <functional>

struct Logbook;

// The logbook as a PDF: a cover with the totals, what is tested and the two charts; the
// per-device table; the faults and events by month, oldest first; the fault follow-up with
// columns to fill in by hand, and the sign-off. Every later page is headed with the title, the
// site and the period, and every page says "n of N". Every text is drawn as plain text. The
// document information names the title, subject, site (author) and period (keywords); the
// document has no tagged structure, which Qt's PDF writer cannot make.
namespace LogbookPdf {

using Progress = std::function<void(int percent)>;

// Atomic, like every save: a failed write leaves an earlier file and throws.
void write(const Logbook &book, const LogbookTexts &texts, const QString &fileName,
           const Progress &progress = {});

} // namespace LogbookPdf
