#pragma once

#include "report/ReportSource.h"

#include <QString>

// The three files a console keeps, read for a report without locking or changing them, so a
// report can be made while the console runs. A missing file reads as an empty table, as at the
// console's start-up; a file that does not load throws the loader's error.
namespace ReportFiles {

ReportSource read(const QString &programDir, const QString &workingDir);
// The site a report names: the program folder's own name.
QString siteName(const QString &programDir);

} // namespace ReportFiles
