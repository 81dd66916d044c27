#pragma once

#include "report/ReportSource.h"

#include <QString>

// The files a console keeps, read for a report without locking or changing them, so a report
// can be made while the console runs. A missing file reads as an empty table, as at the
// console's start-up; a file that does not load throws the loader's error. The Event log is
// read as the console holds it: "Log.dbt" and the entries of the journal beside it that extend
// that very file.
namespace ReportFiles {

ReportSource read(const QString &programDir, const QString &workingDir);
// The site a report names: the name in the console's settings file, else the host name.
QString siteName(const QString &programDir);

} // namespace ReportFiles
