#pragma once

#include <QString>

// A table file that fails to load is kept aside, unchanged, before anything may write its name
// again, so the next save cannot destroy the only copy.
namespace DamagedFile {

// Copies path to "<path>.damaged-<yyyymmdd_hhnnss>" stamped with now (Unix time); returns the
// copy's path, or an empty text when the copy could not be made.
QString setAside(const QString &path, qint64 now);

} // namespace DamagedFile
