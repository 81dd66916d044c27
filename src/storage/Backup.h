#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Clock;

// Backups of the data files into "Archive/yyyymmdd_hhnn.zip" beside the program, and their
// restore. Only the three data files ever leave or enter the program directory this way.
class Backup
{
public:
    // The entries, in the order they are added, and the only names a restore writes.
    static const QStringList kEntryNames;

    Backup(const QString &programDir, const Clock &clock);

    QString archiveFolder() const;

    // Called after a restore replaced files, so the tables in memory are reloaded from them and
    // the next save does not write the old content over the restored files.
    void setAfterRestore(std::function<void(const QStringList &restored)> reload);
    // Called before a backup reads the data files and before a restore replaces them, so that
    // what is held outside them (the Event log's newest entries) is in them first.
    void setSaveFirst(std::function<void()> save);

    // One backup; an archive of the same minute keeps the entries it already has. Returns the
    // archive's path.
    QString BackupBtnClick();
    // The start-up and daily backup, which the automatic-backup setting can switch off.
    void BackupTimerTimer(bool automaticBackup);

    // Restores the archive the operator chose (chooser returns an empty name on Cancel).
    void RestoreBtnClick(const std::function<QString()> &chooser);
    // Replaces "clients.dbt", "Log.dbt" and "ClientLog.dbt" from the archive of that name in the
    // archive folder; other entries are skipped. All or nothing: an archive with an entry that
    // fails a check (see RestoreStaging) is refused with the entry and the reason, and changes
    // nothing. Returns the names written.
    QStringList restore(const QString &archiveName);

private:
    QString m_programDir;
    const Clock &m_clock;
    std::function<void(const QStringList &)> m_afterRestore;
    std::function<void()> m_saveFirst;
};
