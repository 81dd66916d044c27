#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ZipArchive;

// The checked first half of a restore: the archive's data entries extracted into a temporary
// folder beside the files they will replace, each bounded in size and loadable as a Grid table
// file, before any of those files is touched. An archive that fails a check changes nothing.
// Each staged file and the folder are synced, ready for a RestoreIntent to name them.
class RestoreStaging final
{
public:
    static constexpr qint64 kMaxEntryBytes = qint64(64) << 20;

    // dataNames are the only files a restore writes; an entry counts as one of them by its bare
    // name in any letter case.
    RestoreStaging(const QString &programDir, const QStringList &dataNames);

    // Extracts and checks every data entry. Throws a VarnelError that names the first refused
    // entry and why: a name leading out of the folder, a symbolic link, a second entry for the
    // same file, an entry over the size bound or unreadable, or one that is not a table file.
    void stage(const ZipArchive &archive);
    // The data files staged, in archive order.
    const QStringList &names() const { return m_names; }
    // The staged folder's bare name, beside the data files.
    QString folderName() const;

private:
    QString dataNameOf(const QString &entryName) const;
    void extract(const ZipArchive &archive, int index, const QString &entryName,
                 const QString &target) const;

    QString m_programDir;
    QStringList m_dataNames;
    QTemporaryDir m_folder;
    QStringList m_names;
};
