#include "storage/Backup.h"

#include "common/Clock.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "storage/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The entry's file name without any folder part, in either separator.
QString bareName(const QString &entryName)
{
    const qsizetype slash = std::max(entryName.lastIndexOf(u'/'), entryName.lastIndexOf(u'\\'));
    return entryName.mid(slash + 1);
}

QString allowedName(const QString &entryName)
{
    const QString bare = bareName(entryName);
    for (const QString &name : Backup::kEntryNames) {
        if (bare.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

} // namespace

const QStringList Backup::kEntryNames{QStringLiteral("clients.dbt"), QStringLiteral("Log.dbt"),
                                      QStringLiteral("ClientLog.dbt")};

Backup::Backup(const QString &programDir, const Clock &clock)
    : m_programDir(programDir)
    , m_clock(clock)
{
}

QString Backup::archiveFolder() const
{
    return QDir(m_programDir).filePath(QStringLiteral("Archive"));
}

void Backup::setAfterRestore(std::function<void(const QStringList &)> reload)
{
    m_afterRestore = std::move(reload);
}

Backup::Snapshot Backup::takeSnapshot() const
{
    Snapshot snapshot;
    const QString name = UnixTime::archiveStamp(m_clock.now()) + QStringLiteral(".zip");
    snapshot.archive = QDir(archiveFolder()).filePath(name);
    const QDir programDir(m_programDir);
    for (const QString &name : kEntryNames) {
        QFile file(programDir.filePath(name));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            throw VarnelError(VarnelError::format(ErrorText::kCannotOpen,
                                                  {file.fileName(), file.errorString()}));
        snapshot.files.append({name, file.readAll()});
    }
    return snapshot;
}

void Backup::write(const Snapshot &snapshot)
{
    // A folder that cannot be made shows up as the archive's own error below.
    QDir().mkpath(QFileInfo(snapshot.archive).path());
    ZipArchive archive(snapshot.archive, ZipArchive::Mode::CreateOrUpdate);
    for (const auto &[name, bytes] : snapshot.files) {
        if (!archive.contains(name))
            archive.add(name, bytes);
    }
    archive.commit();
}

QString Backup::BackupBtnClick()
{
    const Snapshot snapshot = takeSnapshot();
    write(snapshot);
    return snapshot.archive;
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
    const ZipArchive archive(QDir(archiveFolder()).filePath(bareName(archiveName)),
                             ZipArchive::Mode::ReadOnly);
    const QDir programDir(m_programDir);
    QStringList restored;
    const auto reload = [this, &restored] {
        if (!restored.isEmpty() && m_afterRestore)
            m_afterRestore(restored);
    };
    const QStringList entries = archive.entryNames();
    for (int i = 0; i < entries.size(); ++i) {
        const QString name = allowedName(entries[i]);
        if (name.isEmpty())
            continue;
        // Each file is replaced whole or not at all.
        QSaveFile file(programDir.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) {
            reload();
            throw VarnelError(VarnelError::format(ErrorText::kCannotCreate,
                                                  {file.fileName(), file.errorString()}));
        }
        bool written = true;
        const bool read = archive.read(i, [&file, &written](QByteArrayView chunk) {
            written = file.write(chunk.data(), chunk.size()) == chunk.size();
            return written;
        });
        if (!read && written) {
            // A damaged entry is skipped; the file it would have replaced stays.
            file.cancelWriting();
            continue;
        }
        if (!written || !file.commit()) {
            reload();
            throw VarnelError(VarnelError::format(ErrorText::kCannotCreate,
                                                  {file.fileName(), file.errorString()}));
        }
        if (!restored.contains(name))
            restored.append(name);
    }
    reload();
    return restored;
}
