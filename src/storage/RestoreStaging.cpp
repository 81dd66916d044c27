/*
 * Extracts an archive's data entries into a temporary folder beside the data files, and checks
 * each one before any data file is touched. stage walks the entries in archive order. Every name
 * is first checked for leading out, and entries that are not data files are skipped. Each data
 * entry is checked for links and repeats, then extracted under a size bound, synced and
 * test-loaded, and its name is added to m_names. The first refusal throws, leaving the data files
 * as they were.
 */
#include "storage/RestoreStaging.h"

#include "common/PlainText.h"
#include "common/PrivateFiles.h"
#include "common/SystemReason.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/DiskSync.h"
#include "storage/GridTableFile.h"
#include "storage/RestoreIntent.h"
#include "storage/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kRefused{u"lblstrEntryRefused", u"Archive entry \"%s\" refused: %s"};
constexpr HeldText kLeadsOut{u"lblstrEntryLeadsOut", u"its name leads out of the folder"};
constexpr HeldText kSymlink{u"lblstrEntrySymlink", u"it is a symbolic link"};
constexpr HeldText kRepeated{u"lblstrEntryRepeated", u"a second entry for %s"};
constexpr HeldText kNotTable{u"lblstrEntryNotTable", u"not a table file (%s)"};
constexpr HeldText kTooLarge{u"lblstrEntryTooLarge", u"larger than %d MiB"};
constexpr HeldText kCutShort{u"lblstrEntryCutShort",
                             u"it cannot be read whole (damaged or cut short)"};

[[noreturn]] void refuse(const QString &entryName, const QString &reason)
{
    throw VarnelError(VarnelError::format(kRefused, {PlainText::shortened(entryName), reason}));
}

// A name that is absolute or climbs with "..": never one of this program's backups.
bool leadsOut(const QString &entryName)
{
    // An absolute name from either system, or one with a drive letter such as "C:x" or "C:/x".
    if (entryName.startsWith(u'/') || entryName.startsWith(u'\\') ||
        (entryName.size() >= 2 && entryName.at(1) == u':'))
        return true;
    // Splitting on both separators catches "a\..\b" as well as "a/../b".
    static const QRegularExpression separators(u"[/\\\\]"_s);
    return entryName.split(separators).contains(u".."_s);
}

} // namespace

// QTemporaryDir replaces the trailing XXXXXX with random characters, so each staging gets a fresh
// folder.
RestoreStaging::RestoreStaging(const QString &programDir, const QStringList &dataNames)
    : m_programDir(programDir)
    , m_dataNames(dataNames)
    // Beside the data files, so that each replacement is a rename within one file system.
    , m_folder(QDir(programDir).filePath(RestoreIntent::kFolderPrefix.toString() + u"XXXXXX"_s))
{
}

QString RestoreStaging::dataNameOf(const QString &entryName) const
{
    // lastIndexOf gives -1 when there is no separator, so mid(0) keeps the whole name;
    // "backup\Data.db" gives "Data.db".
    const qsizetype slash = std::max(entryName.lastIndexOf(u'/'), entryName.lastIndexOf(u'\\'));
    const QString bare = entryName.mid(slash + 1);
    for (const QString &name : m_dataNames) {
        // The name is returned as dataNames spells it, so the file is staged under that spelling
        // whatever the entry's case.
        if (bare.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

void RestoreStaging::stage(const ZipArchive &archive)
{
    if (!m_folder.isValid())
        throw VarnelError(VarnelError::format(
            ErrorText::kCannotCreate, {m_folder.path(), SystemReason::of(m_folder.errorString())}));
    const QStringList entries = archive.entryNames();
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries[i];
        // This check comes before the data-name match, so a leading-out name is refused even when
        // its bare name is no data file.
        if (leadsOut(entry))
            refuse(entry, kLeadsOut.text());
        const QString name = dataNameOf(entry);
        if (name.isEmpty())
            continue;
        if (archive.isSymlink(i))
            refuse(entry, kSymlink.text());
        // m_names holds dataNames' spellings, so two entries differing only in letter case count
        // as one file.
        if (m_names.contains(name))
            refuse(entry, VarnelError::format(kRepeated, {name}));
        const QString target = QDir(m_folder.path()).filePath(name);
        extract(archive, i, entry, target);
        try {
            // The entry is loaded into a throwaway table only to see whether it loads; the load's
            // message goes into the refusal.
            Table table(1);
            GridTableFile::load(table, target);
        } catch (const VarnelError &error) {
            refuse(entry, VarnelError::format(kNotTable, {error.message()}));
        }
        m_names.append(name);
    }
    // The folder is synced once, after all files; with no data entry nothing is staged and nothing
    // is synced.
    if (!m_names.isEmpty())
        DiskSync::syncFolderOf(QDir(m_folder.path()).filePath(m_names.constFirst()));
}

QString RestoreStaging::folderName() const
{
    return QDir(m_folder.path()).dirName();
}

void RestoreStaging::extract(const ZipArchive &archive, int index, const QString &entryName,
                             const QString &target) const
{
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::makePrivate(file.handle()))
        throw VarnelError(VarnelError::format(ErrorText::kCannotCreate,
                                              {target, SystemReason::of(file.errorString())}));
    // The size recorded in the archive may lie; the bound counts the bytes as they come.
    qint64 size = 0;
    bool tooLarge = false;
    bool written = true;
    // Returning false stops the read. With the bound at 67108864 bytes, the chunk that brings size
    // to 67108865 sets tooLarge and is not written.
    const bool read = archive.read(index, [&](QByteArrayView chunk) {
        size += chunk.size();
        tooLarge = size > kMaxEntryBytes;
        written = !tooLarge && file.write(chunk.data(), chunk.size()) == chunk.size();
        return written;
    });
    // This is checked first, since an oversized entry also makes read return false; kMaxEntryBytes
    // >> 20 gives the 64 in the message.
    if (tooLarge)
        refuse(entryName, VarnelError::format(kTooLarge, {QString::number(kMaxEntryBytes >> 20)}));
    // Synced before the restore's record names the folder: from then on it may be all that is
    // left of these files.
    if (!written || !DiskSync::syncFile(file))
        throw VarnelError(VarnelError::format(ErrorText::kCannotCreate,
                                              {target, SystemReason::of(file.errorString())}));
    // Reaching this point means every chunk was written, so the archive side failed: in opening,
    // in reading, or at the checksum found at close.
    if (!read)
        refuse(entryName, kCutShort.text());
    file.close();
}
