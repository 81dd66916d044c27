// A file that cannot be written or read is told in the language in force, the system's reason
// included: in the built-in Bulgarian first, then after a switch to the shipped English file,
// with nothing of the other language left. So are a refused archive entry, a journal that cannot
// take an entry, a faulty language file and a password file without its folder. Real files in a
// temporary folder fail for real.
#include "common/HeldText.h"
#include "common/SystemReason.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "config/SecretFile.h"
#include "i18n/LanguageFile.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslationRegistry.h"
#include "storage/EventJournal.h"
#include "storage/FileContent.h"
#include "storage/FileReplace.h"
#include "storage/GridTableFile.h"
#include "storage/RestoreStaging.h"
#include "storage/ZipArchive.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/fsuid.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Folder of the built program, where the shipped English.lng is read from.
const QString kBinDir = QStringLiteral(VARNEL_BIN_DIR);
// Bound handed to FullDisk; kBytes is twice this, so one write of it goes past the bound.
constexpr rlim_t kLimit = 64 * 1024;

// True for any character in the Unicode Cyrillic block; a hit in an English message means
// Bulgarian text leaked through.
bool hasCyrillic(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(),
                       [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

// While it lives, this thread meets file permissions as an ordinary user would, also when the
// test runs as root, whom no permission stops.
class OrdinaryUser
{
public:
    // Only a root process changes its file-system user ID. setfsuid returns the previous ID, which
    // is saved; any other user stores -1 and keeps its own identity.
    OrdinaryUser()
        : m_saved(geteuid() == 0 ? setfsuid(65534) : -1)
    {
    }
    // Puts back the saved ID on leaving scope, so later rows run with the original rights.
    ~OrdinaryUser()
    {
        if (m_saved >= 0)
            setfsuid(uid_t(m_saved));
    }
    // Copies are barred so the saved ID is restored once only.
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

private:
    int m_saved;
};

// The holders of the console, installed for the file layer, and the shipped English file.
class Languages
{
public:
    // Holders are registered before any language is applied. A missing or unreadable English.lng
    // leaves english empty, which initTestCase reports.
    Languages()
    {
        catalogue.registerHolders(registry);
        QFile file(QDir(kBinDir).filePath(u"English.lng"_s));
        if (file.open(QIODevice::ReadOnly))
            english = LanguageFile::parse(file.readAll());
    }

    // Dereferences english unchecked, so the file must have loaded.
    void toEnglish() const { registry.apply(&*english); }

    TranslationRegistry registry;
    MessageCatalogue catalogue;
    // Declared after catalogue, so the catalogue exists before this member is built from a lambda
    // that reads it. Lookups by holder name go through the catalogue and so follow whatever
    // language it holds.
    HeldText::Installed installed{[this](QStringView name) { return catalogue.text(name); }};
    std::optional<LanguageFile> english;
};

// One entry per way a file operation is made to fail; prepare sets up the scene and messageOf
// triggers the failure.
enum class Failure {
    MissingFolder,
    ReadOnlyFolder,
    ReadOnlyFile,
    FileForFolder,
    FolderForFile,
    DiskTakesNoMore,
    MissingFile,
    FolderToRead,
    EmptyTable,
    ArchiveInMissingFolder,
    NotAnArchive,
    RefusedArchiveEntry,
    JournalNotOpen,
    FaultyLanguageFile,
    SecretWithoutFolder,
};

// Content large enough to pass the FullDisk bound; as archive data it is not a ZIP.
const QByteArray kBytes(2 * kLimit, 'x');

// Where the failure happens, made ready in dir.
QString prepare(Failure failure, const QTemporaryDir &dir)
{
    // Default target inside the temporary folder, used as is by failures that need nothing
    // prepared.
    const QString inside = dir.filePath(u"Devices.bin"_s);
    switch (failure) {
    case Failure::MissingFolder:
        return dir.filePath(u"missing/Devices.bin"_s);
    case Failure::ReadOnlyFolder:
        // The owner may read and enter the folder but not write to it, so creating a file inside
        // is refused for an ordinary user.
        QDir(dir.path()).mkdir(u"locked"_s, QFile::ReadOwner | QFile::ExeOwner);
        return dir.filePath(u"locked/Devices.bin"_s);
    case Failure::ReadOnlyFile:
        FileReplace::replace(inside, "old");
        // The old file becomes read-only, so replacing it is refused.
        QFile::setPermissions(inside, QFile::ReadOwner);
        return inside;
    case Failure::FileForFolder:
        // A plain file stands where a folder belongs, so the path below it has a part that is not
        // a folder.
        FileReplace::replace(dir.filePath(u"plain"_s), "a file");
        return dir.filePath(u"plain/Devices.bin"_s);
    case Failure::FolderForFile:
    case Failure::FolderToRead:
        // A folder takes the file's name, so writing it or reading it as a file fails.
        QDir(dir.path()).mkdir(u"Devices.bin"_s);
        return inside;
    case Failure::DiskTakesNoMore:
    case Failure::MissingFile:
        return inside;
    case Failure::ArchiveInMissingFolder:
        return dir.filePath(u"missing/20260101_1000.zip"_s);
    case Failure::NotAnArchive:
        // The archive name is filled with the repeated x bytes of kBytes.
        FileReplace::replace(dir.filePath(u"20260101_1000.zip"_s), kBytes);
        return dir.filePath(u"20260101_1000.zip"_s);
    case Failure::EmptyTable:
        // A zero-byte file, on which reading a table fails.
        FileReplace::replace(inside, {});
        return inside;
    case Failure::RefusedArchiveEntry: {
        const QString path = dir.filePath(u"20260101_1000.zip"_s);
        // A valid archive whose Log.dbt is empty, so the archive opens but restoring that entry is
        // refused.
        ZipArchive archive(path, ZipArchive::Mode::CreateOrUpdate);
        archive.add(u"Log.dbt"_s, {});
        archive.commit();
        return path;
    }
    case Failure::JournalNotOpen:
        // Nothing is created; the journal at this path is never opened.
        return dir.filePath(u"Log.jnl"_s);
    case Failure::FaultyLanguageFile:
        FileReplace::replace(dir.filePath(u"Faulty.lng"_s),
                             "LANGID=2057\r\n[$CONSTANTS]\r\n9lives=x\r\n");
        return dir.filePath(u"Faulty.lng"_s);
    case Failure::SecretWithoutFolder:
        // No path at all, so the secret file has no folder.
        return {};
    }
    // Reached only for a value outside the enum.
    return inside;
}

// The message the failure gives now.
QString messageOf(Failure failure, const QString &path)
{
    try {
        switch (failure) {
        case Failure::ReadOnlyFolder:
        case Failure::ReadOnlyFile: {
            // Scoped to the write so root is refused too; the ID is back before the catch runs.
            const OrdinaryUser user;
            FileReplace::replace(path, kBytes);
            break;
        }
        case Failure::DiskTakesNoMore: {
            // The limit holds only for this one write.
            const FullDisk full(kLimit);
            FileReplace::replace(path, kBytes);
            break;
        }
        case Failure::MissingFile:
        case Failure::FolderToRead:
            // Constructing the content reads the file; the temporary is dropped at once.
            FileContent{path};
            break;
        case Failure::ArchiveInMissingFolder: {
            ZipArchive archive(path, ZipArchive::Mode::CreateOrUpdate);
            archive.add(u"Log.dbt"_s, kBytes);
            archive.commit();
            break;
        }
        case Failure::NotAnArchive: {
            const ZipArchive archive(path, ZipArchive::Mode::ReadOnly);
            break;
        }
        case Failure::EmptyTable: {
            Table table(5);
            GridTableFile::load(table, path);
            break;
        }
        case Failure::RefusedArchiveEntry: {
            RestoreStaging staging(QFileInfo(path).path(), {u"Log.dbt"_s});
            staging.stage(ZipArchive(path, ZipArchive::Mode::ReadOnly));
            break;
        }
        case Failure::JournalNotOpen:
            EventJournal(path).append({u"01.01.2026 10:00"_s, u"7"_s, u"Low battery"_s});
            break;
        case Failure::FaultyLanguageFile:
            LanguageFile::load(path);
            break;
        case Failure::SecretWithoutFolder:
            // This failure comes back as a reason in the read result rather than as a throw, so
            // the text is returned directly.
            return SecretFile(path, u"mail"_s).read().reason;
        default:
            // Covers MissingFolder, FileForFolder and FolderForFile, which all fail on a plain
            // replace.
            FileReplace::replace(path, kBytes);
        }
    } catch (const VarnelError &error) {
        // Every other failure is expected to throw VarnelError; its message is what the rows
        // compare.
        return error.message();
    }
    // Returned when nothing threw; no row expects this text, so the comparison fails.
    return u"no failure"_s;
}

} // namespace

// Lets QTest carry Failure in a data column.
Q_DECLARE_METATYPE(Failure)

class TestFileMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failureInBothLanguages_data();
    void failureInBothLanguages();
    void systemReasonInBothLanguages_data();
    void systemReasonInBothLanguages();
};

void TestFileMessages::initTestCase()
{
    // Later rows dereference english, so a shipped file that does not load stops the whole run
    // here, naming the folder searched.
    QVERIFY2(Languages().english, qPrintable(kBinDir));
}

void TestFileMessages::failureInBothLanguages_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("bulgarian");
    QTest::addColumn<QString>("english");
    // Prefixes for create and open failures: %1 becomes the path, and the system's reason follows
    // the closing blank.
    const QString createBg = u"Файлът „%1“ не може да бъде създаден. "_s;
    const QString createEn = u"Cannot create file \"%1\". "_s;
    const QString openBg = u"Файлът „%1“ не може да бъде отворен. "_s;
    const QString openEn = u"Cannot open file \"%1\". "_s;
    QTest::newRow("missing folder")
        << Failure::MissingFolder << createBg + u"Няма такъв файл или папка"_s
        << createEn + u"No such file or directory"_s;
    QTest::newRow("read-only folder")
        << Failure::ReadOnlyFolder << createBg + u"Достъпът е забранен"_s
        << createEn + u"Permission denied"_s;
    QTest::newRow("read-only file") << Failure::ReadOnlyFile << createBg + u"Достъпът е забранен"_s
                                    << createEn + u"Permission denied"_s;
    QTest::newRow("file where a folder belongs")
        << Failure::FileForFolder << createBg + u"Част от пътя не е папка"_s
        << createEn + u"Not a directory"_s;
    QTest::newRow("folder where the file belongs")
        << Failure::FolderForFile << createBg + u"Това е папка, а не файл"_s
        << createEn + u"Is a directory"_s;
    QTest::newRow("disk takes no more")
        << Failure::DiskTakesNoMore << createBg + u"Файлът е твърде голям"_s
        << createEn + u"File too large"_s;
    QTest::newRow("missing file") << Failure::MissingFile << openBg + u"Няма такъв файл или папка"_s
                                  << openEn + u"No such file or directory"_s;
    QTest::newRow("folder read as a file")
        << Failure::FolderToRead << openBg + u"Това е папка, а не файл"_s
        << openEn + u"Is a directory"_s;
    // A stream read failure, with no path and no system reason.
    QTest::newRow("empty table file")
        << Failure::EmptyTable << u"Грешка при четене на файла"_s << u"Stream read error"_s;
    QTest::newRow("archive into a missing folder")
        << Failure::ArchiveInMissingFolder << createBg + u"Няма такъв файл или папка"_s
        << createEn + u"No such file or directory"_s;
    QTest::newRow("not an archive")
        << Failure::NotAnArchive << u"%1: файлът не е ZIP архив или е повреден"_s
        << u"%1: not a ZIP archive, or a damaged one"_s;
    QTest::newRow("refused archive entry")
        << Failure::RefusedArchiveEntry
        << u"Записът „Log.dbt“ от архива е отказан: не е файл с таблица (Грешка при четене на "
           u"файла)"_s
        << u"Archive entry \"Log.dbt\" refused: not a table file (Stream read error)"_s;
    QTest::newRow("journal not open")
        << Failure::JournalNotOpen << u"Не може да се запише в %1. Журналът не е отворен."_s
        << u"Unable to write to %1. The journal is not open."_s;
    QTest::newRow("faulty language file")
        << Failure::FaultyLanguageFile
        << u"Зареждането на преводите е неуспешно.\nРед 2: Невалидно име на константа (9lives)"_s
        << u"Loading translations failed.\nLine 2: Invalid constant name (9lives)"_s;
    QTest::newRow("password file without a folder")
        << Failure::SecretWithoutFolder << u"Няма папка за паролите"_s
        << u"No folder for secrets"_s;
}

void TestFileMessages::failureInBothLanguages()
{
    QFETCH(Failure, failure);
    QFETCH(QString, bulgarian);
    QFETCH(QString, english);
    // A fresh temporary folder per row keeps files prepared for earlier rows out of the way.
    QTemporaryDir dir;
    const QString path = prepare(failure, dir);
    // Built after prepare, starting in the built-in Bulgarian texts; toEnglish then switches the
    // same catalogue.
    Languages languages;

    // replace changes the fetched copy in place, putting the real path into the expected message.
    QCOMPARE(messageOf(failure, path), bulgarian.replace(u"%1"_s, path));
    languages.toEnglish();
    const QString inEnglish = messageOf(failure, path);
    QCOMPARE(inEnglish, english.replace(u"%1"_s, path));
    // Guards against Bulgarian text in the English message and prints the whole message if any is
    // found.
    QVERIFY2(!hasCyrillic(inEnglish), qPrintable(inEnglish));
}

void TestFileMessages::systemReasonInBothLanguages_data()
{
    // Causes a test cannot bring about on a real disk without the rights to mount one.
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("bulgarian");
    QTest::addColumn<QString>("english");
    // qt_error_string gives the system's text for each code, and SystemReason::of must map it to
    // the wording of the language in force.
    QTest::newRow("no space") << ENOSPC << u"Няма свободно място на диска"_s
                              << u"No space left on device"_s;
    // Quota exhaustion is shown with the same words as a full disk.
    QTest::newRow("quota") << EDQUOT << u"Няма свободно място на диска"_s
                           << u"No space left on device"_s;
    QTest::newRow("read-only file system")
        << EROFS << u"Файловата система е само за четене"_s << u"Read-only file system"_s;
    // EPERM shares the wording used for refused access.
    QTest::newRow("not permitted") << EPERM << u"Достъпът е забранен"_s << u"Permission denied"_s;
    QTest::newRow("too many open")
        << EMFILE << u"Твърде много отворени файлове"_s << u"Too many open files"_s;
    QTest::newRow("disk device") << EIO << u"Входно-изходна грешка на диска"_s
                                 << u"Input/output error"_s;
    // Without a text of ours the system's own words are the last resort, in either language.
    const QString crossDevice = qt_error_string(EXDEV);
    QTest::newRow("unknown cause") << EXDEV << crossDevice << crossDevice;
}

void TestFileMessages::systemReasonInBothLanguages()
{
    QFETCH(int, error);
    QFETCH(QString, bulgarian);
    QFETCH(QString, english);
    // Built per row so each row starts in Bulgarian before switching.
    Languages languages;
    QCOMPARE(SystemReason::of(qt_error_string(error)), bulgarian);
    languages.toEnglish();
    QCOMPARE(SystemReason::of(qt_error_string(error)), english);
}

QTEST_GUILESS_MAIN(TestFileMessages)
#include "tst_filemessages.moc"
