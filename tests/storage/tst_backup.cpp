/*
 * Checks Backup, which copies the program folder's data files into ZIP archives named by minute
 * under an Archive folder, and restores them from there. Helpers write and read archives directly
 * with libzip, so tests can craft damaged or hostile archives and inspect what Backup wrote, entry
 * by entry, with bytes and compression method. Before each test, init gives a fresh temporary
 * program folder and resets the manual clock, so archive names are predictable. Backups are taken
 * as takeSnapshot followed by Backup::write. Restore tests hang callbacks on setSaveFirst and
 * setAfterRestore to see when they run and what they receive.
 */
#include "common/Table.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "storage/Backup.h"
#include "storage/GridTableFile.h"
#include "storage/RestoreStaging.h"
#include "support/ManualClock.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The clock's starting instant is 09:30:05 local time, so the first archive of each test is named
// after minute 0930. The five seconds past the minute leave room for the same-minute test to add
// 50 more and stay inside 09:30.
const qint64 kMorning = UnixTime::fromLocal(QDateTime(QDate(2023, 10, 15), QTime(9, 30, 5)));

// One archive entry as the helpers write or read it. method is a libzip compression constant, and
// symlink gives the entry Unix symbolic-link attributes.
struct Entry
{
    QString name;
    QByteArray bytes;
    int method = ZIP_CM_STORE;
    bool symlink = false;
};

// Writes an archive with the given entry names, whatever they are.
void writeArchive(const QString &fileName, const QList<Entry> &entries)
{
    int code = 0;
    // ZIP_TRUNCATE replaces any archive already at the path, so a test can rewrite one by name.
    zip_t *archive =
        zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const Entry &entry : entries) {
        // With freep 0, libzip does not take the buffer and reads it only when the archive is
        // closed, so the caller's entries must stay alive until zip_close.
        zip_source_t *source = zip_source_buffer(archive, entry.bytes.constData(),
                                                 zip_uint64_t(entry.bytes.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        // Compression is forced per entry after adding it, so a test can choose stored or deflated
        // data itself.
        QCOMPARE(zip_set_file_compression(archive, zip_uint64_t(index), entry.method, 0), 0);
        // The Unix file type and permissions go into the high 16 bits of the external attributes;
        // this value marks a symbolic link whose target is the entry's bytes.
        if (entry.symlink)
            QCOMPARE(zip_file_set_external_attributes(archive, zip_uint64_t(index), 0,
                                                      ZIP_OPSYS_UNIX, 0120777u << 16),
                     0);
    }
    // libzip writes the file only at zip_close, so its result decides whether the archive exists
    // at all.
    QCOMPARE(zip_close(archive), 0);
}

// Every entry of an archive in order, with its bytes and compression method.
QList<Entry> readArchive(const QString &fileName)
{
    QList<Entry> entries;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    // An archive that cannot be opened gives an empty list, which the tests' name and size
    // comparisons then reject.
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // A missing or short read leaves the entry's bytes empty rather than partly filled, so
        // damage shows as a mismatch.
        const zip_int64_t n = file ? zip_fread(file, bytes.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        // comp_method is recorded so storesWhatDeflateWouldEnlarge can compare it with the method
        // each row expects.
        entries.append({QString::fromUtf8(stat.name), n == qint64(stat.size) ? bytes : QByteArray(),
                        stat.comp_method});
    }
    // zip_discard closes the read-only archive without writing anything back.
    zip_discard(archive);
    return entries;
}

// One backup written at once, as the console's writer does on its worker; the archive's path.
QString backUp(const Backup &backup)
{
    // write works from the snapshot alone, not the Backup, which lets tests change files between
    // the two calls.
    const Backup::Snapshot snapshot = backup.takeSnapshot();
    Backup::write(snapshot);
    return snapshot.archive;
}

QStringList namesOf(const QList<Entry> &entries)
{
    QStringList names;
    for (const Entry &entry : entries)
        names.append(entry.name);
    return names;
}

// A small Grid table file whose one data cell says what it is.
QByteArray table(const QString &marker)
{
    // Cell (0,0) holds a header and cell (0,1) the marker. Restore tests use such bytes because
    // archived data files that are not table files are refused.
    Table t(1);
    t.setCell(0, 0, u"header"_s);
    t.setCell(0, 1, marker);
    return GridTableFile::toBytes(t);
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so the damaged-data row can find its entry
    // inside the archive and the store-or-deflate choice is repeatable.
    QRandomGenerator generator(42);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

} // namespace

// Lets QFETCH carry a QList<Entry> column in the data-driven refusal test.
Q_DECLARE_METATYPE(Entry)

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstBackupHoldsExistingDataFilesByBareName();
    void sameMinuteKeepsFirstBackup();
    void appendedFileIsArchivedAsAtTheSnapshot();
    void storesWhatDeflateWouldEnlarge_data();
    void storesWhatDeflateWouldEnlarge();
    void automaticBackupCanBeSwitchedOff();
    void backupErrors_data();
    void backupErrors();
    void restoreReplacesDataFilesAndReloads();
    void restoreWritesOnlyTheThreeDataFiles();
    void refusedArchiveChangesNothing_data();
    void refusedArchiveChangesNothing();
    void restoreFailingPartWayReloadsWhatItReplaced();
    void restoreOfNonArchiveChangesNothing();
    void restoreStaysInArchiveFolder();
    void restoreOfArchiveWithoutDataFilesSaysSo();
    void leftoversOfKilledBackupAreRemoved();

private:
    // Data files lie directly in the program folder; archivePath adds the Archive subfolder.
    QString path(const QString &name) const { return m_program->filePath(name); }
    QString archivePath(const QString &name) const
    {
        return m_program->filePath(u"Archive/"_s + name);
    }
    void put(const QString &name, const QByteArray &bytes) const;
    QByteArray get(const QString &name) const;

    // The temporary root holds only the program folder, so refusal tests can check that nothing
    // was staged beside it. QTemporaryDir removes it with its contents when replaced or destroyed.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QDir> m_program;
    // Backups take the time from this clock, so archive names move only with set and advance.
    ManualClock m_clock{kMorning};
};

void TestBackup::init()
{
    // Qt Test calls init before every test function, so each one starts with an empty program
    // folder and the clock back at kMorning.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_root->path()).mkdir(u"program"_s));
    m_program = std::make_unique<QDir>(m_root->filePath(u"program"_s));
    m_clock.set(kMorning);
}

void TestBackup::put(const QString &name, const QByteArray &bytes) const
{
    // Names starting with a slash are absolute, as archivePath results are; others are taken
    // relative to the program folder.
    QFile file(name.startsWith(u'/') ? name : path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestBackup::get(const QString &name) const
{
    QFile file(name.startsWith(u'/') ? name : path(name));
    // An unopenable file reads as a marker, so a missing file never equals expected empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestBackup::firstBackupHoldsExistingDataFilesByBareName()
{
    put(u"clients.dbt"_s, "clients");
    put(u"Log.dbt"_s, "log");
    // Devices.bin exists, but the expected archive holds only the two .dbt files, in this order,
    // under bare names.
    put(u"Devices.bin"_s, "devices");

    const QString archive = backUp(Backup(m_program->path(), m_clock));
    QCOMPARE(archive, archivePath(u"20231015_0930.zip"_s));
    const QList<Entry> entries = readArchive(archive);
    QCOMPARE(namesOf(entries), (QStringList{u"clients.dbt"_s, u"Log.dbt"_s}));
    QCOMPARE(entries[0].bytes, QByteArray("clients"));
    QCOMPARE(entries[1].bytes, QByteArray("log"));
}

void TestBackup::sameMinuteKeepsFirstBackup()
{
    put(u"clients.dbt"_s, "first");
    Backup backup(m_program->path(), m_clock);
    const QString archive = backUp(backup);

    put(u"clients.dbt"_s, "second");
    put(u"ClientLog.dbt"_s, "client log");
    // From 09:30:05, 50 seconds gives 09:30:55, still minute 0930. The same path comes back;
    // clients.dbt keeps its first bytes, while ClientLog.dbt, new since then, is expected in the
    // archive too.
    m_clock.advance(50);
    QCOMPARE(backUp(backup), archive);
    QList<Entry> entries = readArchive(archive);
    QCOMPARE(namesOf(entries), (QStringList{u"clients.dbt"_s, u"ClientLog.dbt"_s}));
    QCOMPARE(entries[0].bytes, QByteArray("first"));

    // Ten more seconds reach 09:31:05, so a second archive named for 0931 holds the current bytes,
    // and the folder then has exactly two files.
    m_clock.advance(10);
    const QString next = backUp(backup);
    QCOMPARE(next, archivePath(u"20231015_0931.zip"_s));
    QCOMPARE(readArchive(next).value(0).bytes, QByteArray("second"));
    QCOMPARE(QDir(backup.archiveFolder()).entryList(QDir::Files).size(), 2);
}

void TestBackup::appendedFileIsArchivedAsAtTheSnapshot()
{
    put(u"Log.dbt"_s, "log");
    put(u"FollowUp.bin"_s, "two entries");
    Backup backup(m_program->path(), m_clock);
    // The snapshot comes before the append, so the archived entry must hold only the 11 bytes
    // present then.
    const Backup::Snapshot snapshot = backup.takeSnapshot();
    // Appended to in place while the archive waits for the writer's thread.
    QFile file(path(u"FollowUp.bin"_s));
    QVERIFY(file.open(QIODevice::Append));
    file.write(" and half a thi");
    file.close();
    Backup::write(snapshot);
    const QList<Entry> entries = readArchive(snapshot.archive);
    QCOMPARE(namesOf(entries), (QStringList{u"Log.dbt"_s, u"FollowUp.bin"_s}));
    QCOMPARE(entries[1].bytes, QByteArray("two entries"));
}

void TestBackup::storesWhatDeflateWouldEnlarge_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("method");
    // Each row gives the method the entry must end up with: deflate where it shrinks the data,
    // store where random bytes would grow or an empty file gains nothing.
    QTest::newRow("repetitive table")
        << QByteArray("0888123456,Ivan Petrov\r\n").repeated(400) << ZIP_CM_DEFLATE;
    QTest::newRow("random bytes") << randomBytes(5000) << ZIP_CM_STORE;
    // Far more than one read of the archive's writer, and of zlib's window.
    QTest::newRow("large mixed file")
        << randomBytes(300000) + QByteArray("Клиент 1, сграда 1\r\n").repeated(100000)
        << ZIP_CM_DEFLATE;
    QTest::newRow("empty file") << QByteArray("") << ZIP_CM_STORE;
}

void TestBackup::storesWhatDeflateWouldEnlarge()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, method);
    // Only Log.dbt exists, so exactly one entry is expected.
    put(u"Log.dbt"_s, bytes);
    const QString archive = backUp(Backup(m_program->path(), m_clock));
    const QList<Entry> entries = readArchive(archive);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].method, method);
    QCOMPARE(entries[0].bytes, bytes);

    // Another reader finds the same bytes under the sizes and checksum the entry declares.
    const QString unzip = QStandardPaths::findExecutable(u"unzip"_s);
    // The skip comes after the libzip checks, which have run by then.
    if (unzip.isEmpty())
        QSKIP("unzip is not installed");
    QProcess reader;
    // With -p, unzip writes the entry to standard output. Any warning it prints, such as a size or
    // checksum mismatch, goes to standard error and fails the test.
    reader.start(unzip, {u"-p"_s, archive, u"Log.dbt"_s});
    QVERIFY(reader.waitForFinished(10000));
    const QByteArray complaints = reader.readAllStandardError();
    QVERIFY2(reader.exitCode() == 0 && complaints.isEmpty(), complaints.constData());
    QCOMPARE(reader.readAllStandardOutput(), bytes);
}

void TestBackup::automaticBackupCanBeSwitchedOff()
{
    put(u"Log.dbt"_s, "log");
    Backup backup(m_program->path(), m_clock);
    // With false the timer call gives no snapshot; with true it gives one, which write turns into
    // the minute's archive.
    QVERIFY(!backup.BackupTimerTimer(false).has_value());
    const std::optional<Backup::Snapshot> snapshot = backup.BackupTimerTimer(true);
    QVERIFY(snapshot.has_value());
    // What the file held at the snapshot is archived, whatever replaced it (as every save does)
    // by the time the archive is written.
    put(u"Log.dbt.new"_s, "log saved later");
    // Remove then rename puts a new file at the same name instead of rewriting the old one in
    // place.
    QVERIFY(QFile::remove(path(u"Log.dbt"_s)));
    QVERIFY(QFile::rename(path(u"Log.dbt.new"_s), path(u"Log.dbt"_s)));
    Backup::write(*snapshot);
    QCOMPARE(readArchive(snapshot->archive).first().bytes, QByteArray("log"));
    // The archive found by its minute name holds only Log.dbt.
    QCOMPARE(namesOf(readArchive(archivePath(u"20231015_0930.zip"_s))), QStringList{u"Log.dbt"_s});
}

void TestBackup::backupErrors_data()
{
    QTest::addColumn<QString>("blocker"); // a file that stands in the archive's way
    QTest::newRow("archive folder is a file") << u"Archive"_s;
    QTest::newRow("same-minute archive is not a ZIP") << u"Archive/20231015_0930.zip"_s;
}

void TestBackup::backupErrors()
{
    QFETCH(QString, blocker);
    put(u"clients.dbt"_s, "clients");
    // Archive is made, then removed again for the first row so put can create a plain file by that
    // name. For the second row, put writes inside it.
    m_program->mkpath(u"Archive"_s);
    if (blocker == u"Archive"_s)
        QVERIFY(m_program->rmdir(u"Archive"_s));
    put(blocker, "not a zip");

    // The failed backup must throw and leave both the blocker and the data file byte for byte as
    // they were.
    QVERIFY_THROWS_EXCEPTION(VarnelError, backUp(Backup(m_program->path(), m_clock)));
    QCOMPARE(get(blocker), QByteArray("not a zip"));
    QCOMPARE(get(u"clients.dbt"_s), QByteArray("clients"));
}

void TestBackup::restoreReplacesDataFilesAndReloads()
{
    put(u"clients.dbt"_s, table(u"archived clients"_s));
    put(u"Log.dbt"_s, table(u"archived log"_s));
    Backup backup(m_program->path(), m_clock);
    backUp(backup);
    put(u"clients.dbt"_s, table(u"newer clients"_s));
    put(u"Log.dbt"_s, "newer log");
    put(u"Devices.bin"_s, "devices");

    QStringList steps;
    // The save callback still sees the newer clients.dbt, so it runs before any file is replaced.
    backup.setSaveFirst([&] {
        QCOMPARE(get(u"clients.dbt"_s), table(u"newer clients"_s));
        steps << u"save"_s;
    });
    backup.setAfterRestore([&](const QStringList &restored) {
        // The files are already in place when the tables are reloaded.
        QCOMPARE(get(u"clients.dbt"_s), table(u"archived clients"_s));
        steps << restored;
    });
    backup.restore(u"20231015_0930.zip"_s);
    QCOMPARE(get(u"clients.dbt"_s), table(u"archived clients"_s));
    QCOMPARE(get(u"Log.dbt"_s), table(u"archived log"_s));
    QCOMPARE(get(u"Devices.bin"_s), QByteArray("devices"));
    // The recorded order is the save step, then the restored names clients.dbt and Log.dbt.
    // Devices.bin, absent from the archive, stays as it was.
    QCOMPARE(steps, (QStringList{u"save"_s, u"clients.dbt"_s, u"Log.dbt"_s}));
    // Hidden is included so a staging or temporary file left in the program folder would show in
    // the list.
    QCOMPARE(m_program->entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u"Archive"_s, u"clients.dbt"_s, u"Devices.bin"_s, u"Log.dbt"_s}));
}

void TestBackup::restoreWritesOnlyTheThreeDataFiles()
{
    put(u"varnel.ini"_s, "[Port]\r\nCOM=3\r\n");
    put(u"varnel"_s, "program");
    m_program->mkpath(u"Archive"_s);
    // Only sub/CLIENTLOG.DBT names a data file: its last path part matches ClientLog.dbt apart
    // from case. The other entries, though named like files in the program folder, must be
    // ignored.
    writeArchive(archivePath(u"other.zip"_s), {{u"varnel.ini"_s, "[Port]\r\nCOM=9\r\n"},
                                               {u"varnel"_s, "replaced program"},
                                               {u"English.lng"_s, "language"},
                                               {u"sub/CLIENTLOG.DBT"_s, table(u"client log"_s)}});

    const QStringList restored = Backup(m_program->path(), m_clock).restore(u"other.zip"_s);

    // restore returns the data file names it wrote in their usual spelling, not the entry's name.
    QCOMPARE(restored, QStringList{u"ClientLog.dbt"_s});
    QCOMPARE(get(u"ClientLog.dbt"_s), table(u"client log"_s));
    QCOMPARE(get(u"varnel.ini"_s), QByteArray("[Port]\r\nCOM=3\r\n"));
    QCOMPARE(get(u"varnel"_s), QByteArray("program"));
    QVERIFY(!QFile::exists(path(u"English.lng"_s)));
    QVERIFY(!QFile::exists(path(u"sub"_s)));
}

void TestBackup::refusedArchiveChangesNothing_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("corrupt"); // flip a byte inside the stored random entry
    QTest::addColumn<QString>("message");

    // Every row but the absolute name also has a valid clients.dbt, so one bad entry must stop the
    // whole restore, good entries included.
    const QByteArray good = table(u"archived"_s);
    const QByteArray random = randomBytes(2000);
    const Entry goodClients{u"clients.dbt"_s, good};
    QTest::newRow("garbage") << QList<Entry>{goodClients, {u"Log.dbt"_s, "garbage, not a table"}}
                             << false << u"Archive entry \"Log.dbt\" refused: not a table file"_s;
    QTest::newRow("truncated table")
        << QList<Entry>{goodClients, {u"Log.dbt"_s, good.left(good.size() / 2)}} << false
        << u"Archive entry \"Log.dbt\" refused: not a table file"_s;
    // The corrupt flag makes the test flip a byte inside this stored random entry, so it fails its
    // checksum instead of the table check.
    QTest::newRow("damaged data")
        << QList<Entry>{goodClients, {u"Log.dbt"_s, random}} << true
        << u"Archive entry \"Log.dbt\" refused: it cannot be read whole"_s;
    QTest::newRow("symbolic link")
        << QList<Entry>{goodClients, {u"Log.dbt"_s, "/etc/passwd", ZIP_CM_STORE, true}} << false
        << u"Archive entry \"Log.dbt\" refused: it is a symbolic link"_s;
    // sub/LOG.DBT maps to the same data file as Log.dbt, so this second entry is refused even
    // though its bytes are good.
    QTest::newRow("second entry of a name")
        << QList<Entry>{goodClients, {u"Log.dbt"_s, good}, {u"sub/LOG.DBT"_s, good}} << false
        << u"Archive entry \"sub/LOG.DBT\" refused: a second entry"_s;
    // Names that climb out with either slash, or that start at the root, are refused whatever
    // their bytes.
    QTest::newRow("climbing name") << QList<Entry>{goodClients, {u"../x"_s, good}} << false
                                   << u"Archive entry \"../x\" refused: its name leads out"_s;
    QTest::newRow("climbing data file, backslash")
        << QList<Entry>{goodClients, {u"..\\Log.dbt"_s, good}} << false
        << u"Archive entry \"..\\Log.dbt\" refused: its name leads out"_s;
    QTest::newRow("absolute name")
        << QList<Entry>{{u"/tmp/clients.dbt"_s, good}} << false
        << u"Archive entry \"/tmp/clients.dbt\" refused: its name leads out"_s;
    // The longest name an entry can have: quoted by its start and end only.
    QTest::newRow("name of 64 KB")
        << QList<Entry>{goodClients, {QString(65000, u'a') + u"/Log.dbt"_s, "garbage"}} << false
        << u"Archive entry \"aaaaaaaaaa"_s;
    // The zeros are deflated, so the archive stays small while the entry is one byte over
    // RestoreStaging::kMaxEntryBytes.
    QTest::newRow("over the size bound")
        << QList<Entry>{goodClients,
                        {u"Log.dbt"_s, QByteArray(RestoreStaging::kMaxEntryBytes + 1, '\0'),
                         ZIP_CM_DEFLATE}}
        << false << u"Archive entry \"Log.dbt\" refused: larger than 64 MiB"_s;
}

void TestBackup::refusedArchiveChangesNothing()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, corrupt);
    QFETCH(QString, message);

    const QByteArray clients = table(u"current clients"_s);
    const QByteArray log = table(u"current log"_s);
    put(u"clients.dbt"_s, clients);
    put(u"Log.dbt"_s, log);
    m_program->mkpath(u"Archive"_s);
    const QString archive = archivePath(u"crafted.zip"_s);
    writeArchive(archive, entries);
    if (corrupt) {
        // One byte of the stored random data flipped: its checksum no longer matches.
        QByteArray bytes = get(archive);
        // Stored data appears verbatim in the file, so its first 64 bytes locate it. It follows
        // the local header, hence an offset above 0.
        const qsizetype at = bytes.indexOf(entries.last().bytes.left(64));
        QVERIFY(at > 0);
        // Offset 1000 lies inside the 2000-byte entry; XOR with a nonzero value changes that byte.
        bytes[at + 1000] = char(bytes[at + 1000] ^ 0x5A);
        put(archive, bytes);
    }

    bool touched = false;
    Backup backup(m_program->path(), m_clock);
    // Either callback running would mean restore got past its checks before refusing.
    backup.setSaveFirst([&] { touched = true; });
    backup.setAfterRestore([&](const QStringList &) { touched = true; });
    try {
        backup.restore(u"crafted.zip"_s);
        QFAIL("a crafted archive was restored");
    } catch (const VarnelError &error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        // The 400-character bound checks that the 64 KB name is shortened in the message rather
        // than quoted whole.
        QVERIFY2(error.message().size() < 400, qPrintable(error.message().left(400)));
    }
    QVERIFY(!touched);
    QCOMPARE(get(u"clients.dbt"_s), clients);
    QCOMPARE(get(u"Log.dbt"_s), log);
    QCOMPARE(m_program->entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u"Archive"_s, u"clients.dbt"_s, u"Log.dbt"_s}));
    // The temporary root must still hold only the program folder, with no staging file or folder
    // left beside it.
    QCOMPARE(QDir(m_root->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"program"_s});
}

void TestBackup::restoreFailingPartWayReloadsWhatItReplaced()
{
    put(u"clients.dbt"_s, table(u"current clients"_s));
    m_program->mkpath(u"Archive"_s);
    writeArchive(archivePath(u"two.zip"_s), {{u"clients.dbt"_s, table(u"archived clients"_s)},
                                             {u"Log.dbt"_s, table(u"archived log"_s)}});
    // A folder where "Log.dbt" should be: that file cannot be replaced.
    QVERIFY(m_program->mkdir(u"Log.dbt"_s));

    QStringList reloaded;
    Backup backup(m_program->path(), m_clock);
    // The test expects this callback to run even when restore fails, receiving only the files
    // already replaced.
    backup.setAfterRestore([&](const QStringList &restored) { reloaded = restored; });
    try {
        backup.restore(u"two.zip"_s);
        QFAIL("a file was written over a folder");
    } catch (const VarnelError &error) {
        QVERIFY2(
            error.message().startsWith(u"Cannot create file \"%1\". "_s.arg(path(u"Log.dbt"_s))),
            qPrintable(error.message()));
    }
    // clients.dbt, replaced before Log.dbt failed, keeps the archived content and is the one name
    // reloaded.
    QCOMPARE(get(u"clients.dbt"_s), table(u"archived clients"_s));
    QCOMPARE(reloaded, QStringList{u"clients.dbt"_s});
}

void TestBackup::restoreOfNonArchiveChangesNothing()
{
    put(u"clients.dbt"_s, "current clients");
    m_program->mkpath(u"Archive"_s);
    put(archivePath(u"notes.txt"_s), "clients.dbt is important");

    bool reloaded = false;
    Backup backup(m_program->path(), m_clock);
    backup.setAfterRestore([&](const QStringList &) { reloaded = true; });
    try {
        backup.restore(u"notes.txt"_s);
        QFAIL("a text file restored as an archive");
    } catch (const VarnelError &error) {
        // The message starts with the archive's full path.
        QVERIFY(error.message().startsWith(archivePath(u"notes.txt"_s)));
    }
    QCOMPARE(get(u"clients.dbt"_s), QByteArray("current clients"));
    QVERIFY(!reloaded);
}

void TestBackup::restoreStaysInArchiveFolder()
{
    put(u"clients.dbt"_s, "current clients");
    m_program->mkpath(u"Archive"_s);
    // The archive lies in the temporary root, two levels above Archive, which is where
    // ../../outside.zip points.
    writeArchive(m_root->filePath(u"outside.zip"_s), {{u"clients.dbt"_s, "outside clients"}});

    QVERIFY_THROWS_EXCEPTION(VarnelError,
                             Backup(m_program->path(), m_clock).restore(u"../../outside.zip"_s));
    QCOMPARE(get(u"clients.dbt"_s), QByteArray("current clients"));
}

void TestBackup::restoreOfArchiveWithoutDataFilesSaysSo()
{
    put(u"clients.dbt"_s, "current clients");
    m_program->mkpath(u"Archive"_s);
    writeArchive(archivePath(u"empty.zip"_s), {{u"notes.txt"_s, "nothing"}});

    bool reloaded = false;
    Backup backup(m_program->path(), m_clock);
    backup.setAfterRestore([&](const QStringList &) { reloaded = true; });
    try {
        backup.restore(u"empty.zip"_s);
        QFAIL("an archive without data files restored silently");
    } catch (const VarnelError &error) {
        // The exact message names the archive as given and lists the three data file names it
        // looked for.
        QCOMPARE(error.message(), u"\"empty.zip\" holds none of \"clients.dbt\", \"Log.dbt\", "
                                  u"\"ClientLog.dbt\"; nothing was restored."_s);
    }
    QCOMPARE(get(u"clients.dbt"_s), QByteArray("current clients"));
    QVERIFY(!reloaded);
}

void TestBackup::leftoversOfKilledBackupAreRemoved()
{
    put(u"clients.dbt"_s, table(u"clients"_s));
    m_program->mkpath(u"Archive"_s);
    // A .part file and one with a random suffix, both for minute 0930, as an interrupted write
    // could leave them.
    const QStringList leftovers{u"20231015_0930.zip.part"_s, u"20231015_0930.zip.aB3dE9"_s};
    for (const QString &name : leftovers)
        put(archivePath(name), "cut short");
    // A finished archive from an earlier day must survive the cleanup.
    writeArchive(archivePath(u"20231014_0930.zip"_s), {{u"clients.dbt"_s, "older"}});

    Backup backup(m_program->path(), m_clock);
    // Unfinished files must go, while complete archives stay.
    backup.removeLeftovers();
    QCOMPARE(QDir(backup.archiveFolder()).entryList(QDir::Files),
             QStringList{u"20231014_0930.zip"_s});

    // A backup of the same minute as a leftover's is whole and leaves nothing beside it.
    put(archivePath(leftovers.first()), "cut short");
    backUp(backup);
    QCOMPARE(QDir(backup.archiveFolder()).entryList(QDir::Files),
             QStringList({u"20231014_0930.zip"_s, u"20231015_0930.zip"_s}));
    // The new archive is whole, holding its one clients.dbt entry, and no .part file is left
    // beside it.
    QCOMPARE(readArchive(archivePath(u"20231015_0930.zip"_s)).size(), 1);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
