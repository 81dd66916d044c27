#pragma once

#include "common/TableContent.h"
#include "storage/RestoreIntent.h"

#include <QString>
#include <QStringList>

#include <QByteArray>
#include <QFile>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Clock;

// Backups of the data files into "Archive/yyyymmdd_hhnn.zip" beside the program, and their
// restore. Only the three data files ever leave or enter the program directory this way.
class Backup final
{
public:
    // The entries, in the order they are added, and the only names a restore writes.
    static const QStringList kEntryNames;
    // Files that are appended to in place rather than replaced, taken whole when the snapshot
    // is: archived after the tables, and not written by restore().
    static const QStringList kAppendedNames;
    // An archive is built under its name with this suffix, then renamed.
    static inline const QString kPartSuffix = QStringLiteral(".part");

    Backup(const QString &programDir, const Clock &clock);

    QString archiveFolder() const;

    // Called after a restore replaced files, so the tables in memory are reloaded from them and
    // the next save does not write the old content over the restored files.
    void setAfterRestore(std::function<void(const QStringList &restored)> reload);
    // Called before a restore replaces the data files, so that what is held outside them (the
    // Event log's newest entries) is in them first.
    void setSaveFirst(std::function<void()> save);
    // Asked for each data file when a backup begins: its table as it is now, where its file may
    // lag the table (the Event log's newest entries are in its journal), or nothing to take the
    // file as it is on disk. The table is written out with the archive, not when asked.
    void setTableContent(std::function<std::optional<TableContent>(const QString &name)> content);

    // The data files as they are at one moment and the archive they go into, so the archive
    // can be written later on another thread. A file is only opened here: files are replaced
    // atomically whenever they are saved, never rewritten in place, so what is read from it
    // later, on the writer's thread, is whole and is what it held at this moment.
    struct Snapshot
    {
        struct File
        {
            QString name;
            std::optional<TableContent> table; // written out from its table, or
            std::shared_ptr<QFile> open;       // read when the archive is written, or
            QByteArray bytes;                  // as read when the snapshot was taken
        };
        QString archive;
        QList<File> files;
    };
    Snapshot takeSnapshot() const;
    // Adds the snapshot's files to its archive; an archive of the same minute keeps the entries
    // it already has. Touches nothing but the archive folder, so it may run on any thread.
    static void write(const Snapshot &snapshot);

    // Removes what a backup killed on its way left in the archive folder.
    void removeLeftovers() const;
    // Whether an archive folder's file name is such a leftover, never an archive.
    static bool isLeftover(const QString &fileName);

    // The start-up and daily backup, which the automatic-backup setting can switch off: the
    // snapshot to write, if any.
    std::optional<Snapshot> BackupTimerTimer(bool automaticBackup) const;

    // Replaces "clients.dbt", "Log.dbt" and "ClientLog.dbt" from the archive of that name in the
    // archive folder; other entries are skipped. All or nothing: an archive with an entry that
    // fails a check (see RestoreStaging) is refused with the entry and the reason, and changes
    // nothing; so is one with none of the three. Returns the names written. Once the first
    // file may be replaced the restore is one step (RestoreIntent): a kill from there on is
    // finished by the next start's recoverRestore.
    QStringList restore(const QString &archiveName);
    // At start, before any data file is read: finishes the renames of a restore cut short once
    // it began, or removes what one cut short before that staged. After Found::Begun the
    // caller reloads the tables from the files, writes the Device table rebuilt from them, and
    // then calls endRecoveredRestore.
    RestoreIntent::Recovery recoverRestore();
    void endRecoveredRestore();

private:
    QString m_programDir;
    const Clock &m_clock;
    std::function<void(const QStringList &)> m_afterRestore;
    std::function<void()> m_saveFirst;
    std::function<std::optional<TableContent>(const QString &)> m_tableContent;
};
