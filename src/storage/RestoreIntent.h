#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The record that makes a restore one step: written and synced beside the data files once
// every staged file is on the disk and before the first of them replaces its namesake. While it
// exists the restore has begun, so the next start finishes it, whatever a kill or a power cut
// left; a staged folder without it never began replacing anything and is removed. The restore
// ends, in the run that made it or in the next, only once the tables read from its files are
// written back (the Device table rebuilt from the restored clients).
class RestoreIntent final
{
public:
    static constexpr QStringView kFileName = u"restore.pending";
    // The staged folders, beside the data files so that each replacement is one rename.
    static constexpr QStringView kFolderPrefix = u".restore-";

    struct Record
    {
        QString folder;    // bare name of the staged folder
        QString archive;   // bare name of the archive, for the operator
        QStringList names; // the data files the restore replaces
    };

    enum class Found { Nothing, Discarded, Begun };
    struct Recovery
    {
        Found found = Found::Nothing;
        Record record;

        // What the operator is told of it; empty for nothing found.
        QString message() const;
    };

    explicit RestoreIntent(const QString &programDir);

    QString fileName() const;

    // Records the commit on the disk; throws when it cannot, and then nothing has begun.
    void begin(const Record &record);
    // Moves each staged file of record still in its folder over its namesake, one rename each,
    // syncing the folder after; throws on the first that fails, replaced holding those done.
    void replace(const Record &record, QStringList &replaced) const;
    // The restore is whole: removes every staged folder, then the record.
    void end() const;

    // At start, before any data file is read: a begun restore's files still staged replace
    // their namesakes (the caller reloads the tables from them, then calls end()); staged
    // folders of a restore that never began are removed. Only names in dataNames are moved.
    // Throws when a staged file cannot be moved; the record then stays for the next start.
    Recovery recover(const QStringList &dataNames);

private:
    void removeStagedFolders() const;

    QString m_programDir;
};
