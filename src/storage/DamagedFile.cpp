/*
 * Copies a table file that failed to load to a new stamped name beside it. When that copy cannot
 * be made, it records the file's absolute path in a process-wide set guarded by a mutex, and
 * isHeld then reports the path as held for the rest of the run. setAside picks the target name and
 * copies the file, and report turns its Kept result into the operator's message.
 */
#include "storage/DamagedFile.h"

#include "common/PrivateFiles.h"
#include "common/SystemReason.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "storage/WriteAll.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// report fills the three %s with the load error, the file's path and the copy's name, in that
// order.
constexpr HeldText kKept{u"lblstrDamagedKept",
                         u"%s\n\"%s\" could not be loaded; it was kept as \"%s\"."};
// Used only when there is no copy; its third %s is the system's reason, passed through
// SystemReason::of.
constexpr HeldText kNotKept{u"lblstrDamagedNotKept",
                            u"%s\n\"%s\" could not be loaded and could not be kept aside (%s); it "
                            u"will not be written until the program starts again."};

// Paths are stored and looked up in absolute form, so "Table.dbt" and "./Table.dbt" from one
// working folder name the same held entry.
QString key(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

struct HeldFiles
{
    QMutex mutex;
    QSet<QString> paths;
};

// The static local is built on its first call, which C++ makes thread-safe, and lives until the
// program exits.
HeldFiles &held()
{
    static HeldFiles files;
    return files;
}

// Empty when done; otherwise the system's reason ("No space left on device"), which QFile::copy
// would replace by a text of its own.
QString copyFile(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QFile out(to);
    // NewOnly makes the open fail if the target already exists, so a copy never overwrites a file,
    // even one created after setAside checked the name.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered) ||
        !PrivateFiles::makePrivate(out.handle()))
        return out.errorString();
    QString reason;
    char block[64 * 1024];
    for (;;) {
        const qint64 read = in.read(block, sizeof block);
        // A negative read ends the loop with the reader's reason, and a read of 0 is end of file,
        // which ends it with reason left empty.
        if (read < 0)
            reason = in.errorString();
        if (read <= 0)
            break;
        if (!writeAll(out, block, read)) {
            reason = out.errorString();
            break;
        }
    }
    out.close();
    // A partial copy is removed so it is never taken for a whole one.
    if (!reason.isEmpty())
        out.remove();
    return reason;
}

} // namespace

namespace DamagedFile {

Kept setAside(const QString &path, qint64 now)
{
    const QString stamped = path + u".damaged-"_s + UnixTime::fileStamp(now);
    // Two failures within one second must not overwrite the first copy.
    QString target = stamped;
    // For example, if "T.dbt.damaged-<stamp>" exists the loop tries "-2", then "-3", and stops at
    // the first free name.
    for (int n = 2; QFile::exists(target); ++n)
        target = stamped + u'-' + QString::number(n);
    const QString reason = copyFile(path, target);
    if (reason.isEmpty())
        return {target, {}};
    // Only a failed copy reaches this point; holding the path keeps the damaged file as the only
    // copy of its content.
    HeldFiles &files = held();
    const QMutexLocker lock(&files.mutex);
    files.paths.insert(key(path));
    return {{}, reason};
}

bool isHeld(const QString &path)
{
    HeldFiles &files = held();
    const QMutexLocker lock(&files.mutex);
    return files.paths.contains(key(path));
}

QString report(const QString &path, const QString &loadError, const Kept &kept)
{
    if (!kept.copy.isEmpty())
        return VarnelError::format(kKept, {loadError, path, kept.copy});
    return VarnelError::format(kNotKept, {loadError, path, SystemReason::of(kept.reason)});
}

} // namespace DamagedFile
