#pragma once

#include <QString>

// A table file that fails to load is kept aside, unchanged, before anything may write its name
// again, so the next save cannot destroy the only copy. When no copy can be made (a full disk,
// a read-only folder), the name is held: nothing writes it for the rest of the run.
namespace DamagedFile {

struct Kept
{
    // Where the copy was made; empty when none could be.
    QString copy;
    // Why the copy failed, as the system says it.
    QString reason;
};

// Copies path to "<path>.damaged-<yyyymmdd_hhnnss>" stamped with now (Unix time). When the copy
// fails, path is held from then on.
Kept setAside(const QString &path, qint64 now);

// Whether path must not be written: its damaged content exists nowhere else.
bool isHeld(const QString &path);

// The operator's message for a table file that did not load: the load error, the file, and
// where its copy was kept or why there is none and that the file stays untouched.
QString report(const QString &path, const QString &loadError, const Kept &kept);

} // namespace DamagedFile
