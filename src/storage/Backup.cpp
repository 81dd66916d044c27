#include "storage/Backup.h"

#include "common/Clock.h"
#include "common/PrivateFiles.h"
#include "common/SystemReason.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "storage/DiskSync.h"
#include "storage/FileReplace.h"
#include "storage/GridTableFile.h"
#include "storage/RestoreIntent.h"
#include "storage/RestoreStaging.h"
#include "storage/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QByteArray readWhole(QFile &file)
{
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw VarnelError(VarnelError::format(
            ErrorText::kCannotOpen, {file.fileName(), SystemReason::of(file.errorString())}));
    return bytes;
}

constexpr HeldText kRestoredNone{u"lblstrRestoredNone",
                                 u"\"%s\" holds none of %s; nothing was restored."};

} // namespace

const QStringList Backup::kEntryNames{u"clients.dbt"_s, u"Log.dbt"_s, u"ClientLog.dbt"_s};
const QStringList Backup::kAppendedNames{u"FollowUp.bin"_s};

Backup::Backup(const QString &programDir, const Clock &clock)
    : m_programDir(programDir)
    , m_clock(clock)
{
}

QString Backup::archiveFolder() const
{
    return QDir(m_programDir).filePath(u"Archive"_s);
}

void Backup::setAfterRestore(std::function<void(const QStringList &)> reload)
{
    m_afterRestore = std::move(reload);
}

void Backup::setSaveFirst(std::function<void()> save)
{
    m_saveFirst = std::move(save);
}

void Backup::setTableContent(std::function<std::optional<TableContent>(const QString &)> content)
{
    m_tableContent = std::move(content);
}

Backup::Snapshot Backup::takeSnapshot() const
{
    Snapshot snapshot;
    snapshot.archive =
        QDir(archiveFolder()).filePath(UnixTime::archiveStamp(m_clock.now()) + u".zip"_s);
    const QDir programDir(m_programDir);
    for (const QString &name : kEntryNames) {
        if (std::optional<TableContent> table =
                m_tableContent ? m_tableContent(name) : std::nullopt) {
            snapshot.files.append({name, std::move(table), nullptr, {}});
            continue;
        }
        auto file = std::make_shared<QFile>(programDir.filePath(name));
        if (!file->exists())
            continue;
        if (!file->open(QIODevice::ReadOnly))
            throw VarnelError(VarnelError::format(
                ErrorText::kCannotOpen, {file->fileName(), SystemReason::of(file->errorString())}));
        snapshot.files.append({name, {}, std::move(file), {}});
    }
    // An append under way while the archive is written would reach it cut short.
    for (const QString &name : kAppendedNames) {
        QFile file(programDir.filePath(name));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            throw VarnelError(VarnelError::format(
                ErrorText::kCannotOpen, {file.fileName(), SystemReason::of(file.errorString())}));
        snapshot.files.append({name, {}, nullptr, readWhole(file)});
    }
    return snapshot;
}

void Backup::write(const Snapshot &snapshot)
{
    // A folder that cannot be made shows up as the archive's own error below.
    PrivateFiles::makeFolder(QFileInfo(snapshot.archive).path());
    // Built under a name of its own and made the archive only once it is on the disk, so that
    // a killed or failed backup never leaves a cut archive under an archive's name.
    const QString part = snapshot.archive + kPartSuffix;
    QFile::remove(part);
    QFile existing(snapshot.archive);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw VarnelError(VarnelError::format(
                ErrorText::kCannotOpen,
                {existing.fileName(), SystemReason::of(existing.errorString())}));
        FileReplace::replace(part, existing.readAll());
    }
    try {
        ZipArchive archive(part, ZipArchive::Mode::CreateOrUpdate);
        for (const Snapshot::File &file : snapshot.files) {
            if (!archive.contains(file.name))
                archive.add(file.name, file.open    ? readWhole(*file.open)
                                       : file.table ? GridTableFile::toBytes(*file.table)
                                                    : file.bytes);
        }
        archive.commit();
        QFile written(part);
        errno = 0;
        // libzip gives the archive the umask's mode; it holds the tables, so owner-only.
        if (!written.open(QIODevice::ReadOnly) || !PrivateFiles::makePrivate(written.handle()) ||
            !DiskSync::syncFile(written))
            throw VarnelError(VarnelError::format(
                ErrorText::kCannotCreate,
                {part,
                 SystemReason::of(errno != 0 ? qt_error_string(errno) : written.errorString())}));
        if (std::rename(QFile::encodeName(part).constData(),
                        QFile::encodeName(snapshot.archive).constData()) != 0)
            throw VarnelError(
                VarnelError::format(ErrorText::kCannotCreate,
                                    {snapshot.archive, SystemReason::of(qt_error_string(errno))}));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    DiskSync::syncFolderOf(snapshot.archive);
}

void Backup::removeLeftovers() const
{
    // libzip writes "<name>.XXXXXX" before its own rename; ours is "<name>.part".
    const QDir folder(archiveFolder());
    for (const QString &name : folder.entryList({u"*.zip.*"_s}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

bool Backup::isLeftover(const QString &fileName)
{
    return fileName.contains(u".zip."_s, Qt::CaseInsensitive);
}

std::optional<Backup::Snapshot> Backup::BackupTimerTimer(bool automaticBackup) const
{
    if (!automaticBackup)
        return std::nullopt;
    return takeSnapshot();
}

QStringList Backup::restore(const QString &archiveName)
{
    // Only the bare name counts: a chosen name cannot lead out of the archive folder.
    const QString bare = QFileInfo(QString(archiveName).replace(u'\\', u'/')).fileName();
    const ZipArchive archive(QDir(archiveFolder()).filePath(bare), ZipArchive::Mode::ReadOnly);
    RestoreStaging staging(m_programDir, kEntryNames);
    staging.stage(archive);
    if (staging.names().isEmpty())
        throw VarnelError(VarnelError::format(kRestoredNone,
                                              {bare, u'"' + kEntryNames.join(u"\", \""_s) + u'"'}));
    if (m_saveFirst)
        m_saveFirst();
    // From here on the restore is one step: a kill leaves the record, and the next start
    // finishes what it began.
    RestoreIntent intent(m_programDir);
    const RestoreIntent::Record record{staging.folderName(), bare, staging.names()};
    intent.begin(record);
    QStringList restored;
    try {
        intent.replace(record, restored);
    } catch (const VarnelError &) {
        // A rename the system refuses is no kill: the files replaced so far are reloaded and
        // the operator told, and no later start rolls the rest over what comes after.
        if (!restored.isEmpty() && m_afterRestore)
            m_afterRestore(restored);
        intent.end();
        throw;
    }
    if (m_afterRestore)
        m_afterRestore(restored);
    intent.end();
    return restored;
}

RestoreIntent::Recovery Backup::recoverRestore()
{
    return RestoreIntent(m_programDir).recover(kEntryNames);
}

void Backup::endRecoveredRestore()
{
    RestoreIntent(m_programDir).end();
}
