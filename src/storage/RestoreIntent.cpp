/*
 * Keeps the restore record in the program folder and moves staged files over the data files. begin
 * writes the record as lines: the staged folder, the archive, then each data name. replace renames
 * the staged files one at a time, and end removes the staged folders before the record. At start,
 * recover reads the record back by line position and finishes the moves. Every path is built from
 * the program folder given at construction.
 */
#include "storage/RestoreIntent.h"

#include "common/HeldText.h"
#include "common/SystemReason.h"
#include "common/VarnelError.h"
#include "storage/DiskSync.h"
#include "storage/FileContent.h"
#include "storage/FileReplace.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kFinished{u"lblstrRestoreFinished",
                             u"The restore from \"%s\" was cut short; it has now been finished: "
                             u"%s come from the archive."};
constexpr HeldText kDiscarded{u"lblstrRestoreDiscarded",
                              u"A restore was cut short before it replaced any file; it has been "
                              u"discarded, and the files are as they were."};

// A name that stays in the program folder: not empty, no separator, not "." or "..". A record's
// folder must pass this before replace joins it to a path.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"."_s &&
           name != u".."_s;
}

} // namespace

QString RestoreIntent::Recovery::message() const
{
    switch (found) {
    case Found::Nothing:
        return {};
    case Found::Discarded:
        return kDiscarded.text();
    case Found::Begun:
        // Each name is quoted and the quoted names joined, so a.db and b.db give "a.db", "b.db".
        return VarnelError::format(kFinished,
                                   {record.archive, u'"' + record.names.join(u"\", \""_s) + u'"'});
    }
    return {};
}

RestoreIntent::RestoreIntent(const QString &programDir)
    : m_programDir(programDir)
{
}

QString RestoreIntent::fileName() const
{
    return QDir(m_programDir).filePath(kFileName.toString());
}

void RestoreIntent::begin(const Record &record)
{
    const QStringList lines = QStringList{record.folder, record.archive} + record.names;
    FileReplace::replace(fileName(), (lines.join(u'\n') + u'\n').toUtf8());
}

void RestoreIntent::replace(const Record &record, QStringList &replaced) const
{
    const QDir folder(QDir(m_programDir).filePath(record.folder));
    // A name whose staged file is gone is skipped, so a run started again after some renames moves
    // only the rest.
    for (const QString &name : record.names) {
        const QString from = folder.filePath(name);
        const QString to = QDir(m_programDir).filePath(name);
        // Moved already by the run that was cut short.
        if (!QFile::exists(from))
            continue;
        // Replaces the old file in one step (a POSIX rename overwrites its target).
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) !=
            0)
            throw VarnelError(VarnelError::format(ErrorText::kCannotCreate,
                                                  {to, SystemReason::of(qt_error_string(errno))}));
        // Each rename is synced before the next, and replaced grows in the same order, so after a
        // throw it lists the renames already done.
        DiskSync::syncFolderOf(to);
        replaced.append(name);
    }
}

void RestoreIntent::removeStagedFolders() const
{
    const QDir program(m_programDir);
    // Hidden is needed because the prefix begins with "."; NoSymLinks leaves links out, so
    // removeRecursively is given only real folders.
    const QStringList folders = program.entryList({kFolderPrefix.toString() + u'*'},
                                                  QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : folders)
        QDir(program.filePath(name)).removeRecursively();
    if (!folders.isEmpty())
        DiskSync::syncFolderOf(fileName());
}

void RestoreIntent::end() const
{
    // The folders first: a record left without them still finishes, with nothing to move.
    removeStagedFolders();
    if (QFile::remove(fileName()))
        DiskSync::syncFolderOf(fileName());
}

RestoreIntent::Recovery RestoreIntent::recover(const QStringList &dataNames)
{
    Recovery recovery;
    // With no record, any staged folder left is from a restore that never began, and it is
    // removed.
    if (!QFile::exists(fileName())) {
        const QDir program(m_programDir);
        if (!program.entryList({kFolderPrefix.toString() + u'*'}, QDir::Dirs | QDir::Hidden)
                 .isEmpty()) {
            removeStagedFolders();
            recovery.found = Found::Discarded;
        }
        return recovery;
    }
    // Written whole by one rename, so it is either all there or not at all.
    QStringList lines = QString::fromUtf8(FileContent(fileName()).bytes()).split(u'\n');
    lines.removeAll(QString());
    Record &record = recovery.record;
    // value gives an empty string for a missing line. An empty record therefore leaves the folder
    // empty, it is cleared below, and found is Begun with nothing moved.
    record.folder = lines.value(0);
    record.archive = lines.value(1);
    for (const QString &name : lines.mid(2)) {
        if (dataNames.contains(name))
            record.names.append(name);
    }
    // A folder line without the prefix, or with a path in it, is cleared so replace is skipped.
    // The names are still returned for the message.
    if (!record.folder.startsWith(kFolderPrefix) || !isBareName(record.folder))
        record.folder.clear();
    recovery.found = Found::Begun;
    if (!record.folder.isEmpty()) {
        QStringList replaced;
        replace(record, replaced);
    }
    return recovery;
}
