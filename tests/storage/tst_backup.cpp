#include "support/ManualClock.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "common/Table.h"
#include "storage/Backup.h"
#include "storage/GridTableFile.h"
#include "storage/RestoreStaging.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const qint64 kMorning = UnixTime::fromLocal(QDateTime(QDate(2023, 10, 15), QTime(9, 30, 5)));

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
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE,
                              &code);
    QVERIFY(archive);
    for (const Entry &entry : entries) {
        zip_source_t *source = zip_source_buffer(archive, entry.bytes.constData(),
                                                 zip_uint64_t(entry.bytes.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        QCOMPARE(zip_set_file_compression(archive, zip_uint64_t(index), entry.method, 0), 0);
        if (entry.symlink)
            QCOMPARE(zip_file_set_external_attributes(archive, zip_uint64_t(index), 0,
                                                      ZIP_OPSYS_UNIX, 0120777u << 16),
                     0);
    }
    QCOMPARE(zip_close(archive), 0);
}

// Every entry of an archive in order, with its bytes and compression method.
QList<Entry> readArchive(const QString &fileName)
{
    QList<Entry> entries;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const zip_int64_t n = file ? zip_fread(file, bytes.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        entries.append({QString::fromUtf8(stat.name), n == qint64(stat.size) ? bytes : QByteArray(),
                        stat.comp_method});
    }
    zip_discard(archive);
    return entries;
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
    Table t(1);
    t.setCell(0, 0, QStringLiteral("header"));
    t.setCell(0, 1, marker);
    return GridTableFile::toBytes(t);
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstBackupHoldsExistingDataFilesByBareName();
    void sameMinuteKeepsFirstBackup();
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

private:
    QString path(const QString &name) const { return m_program->filePath(name); }
    QString archivePath(const QString &name) const
    {
        return m_program->filePath(QStringLiteral("Archive/") + name);
    }
    void put(const QString &name, const QByteArray &bytes) const;
    QByteArray get(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QDir> m_program;
    ManualClock m_clock{kMorning};
};

void TestBackup::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("program")));
    m_program = std::make_unique<QDir>(m_root->filePath(QStringLiteral("program")));
    m_clock.set(kMorning);
}

void TestBackup::put(const QString &name, const QByteArray &bytes) const
{
    QFile file(name.startsWith(u'/') ? name : path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestBackup::get(const QString &name) const
{
    QFile file(name.startsWith(u'/') ? name : path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestBackup::firstBackupHoldsExistingDataFilesByBareName()
{
    put(QStringLiteral("clients.dbt"), "clients");
    put(QStringLiteral("Log.dbt"), "log");
    put(QStringLiteral("Devices.bin"), "devices");

    const QString archive = Backup(m_program->path(), m_clock).backUpNow();
    QCOMPARE(archive, archivePath(QStringLiteral("20231015_0930.zip")));
    const QList<Entry> entries = readArchive(archive);
    QCOMPARE(namesOf(entries), (QStringList{QStringLiteral("clients.dbt"), QStringLiteral("Log.dbt")}));
    QCOMPARE(entries[0].bytes, QByteArray("clients"));
    QCOMPARE(entries[1].bytes, QByteArray("log"));
}

void TestBackup::sameMinuteKeepsFirstBackup()
{
    put(QStringLiteral("clients.dbt"), "first");
    Backup backup(m_program->path(), m_clock);
    const QString archive = backup.backUpNow();

    put(QStringLiteral("clients.dbt"), "second");
    put(QStringLiteral("ClientLog.dbt"), "client log");
    m_clock.advance(50);
    QCOMPARE(backup.backUpNow(), archive);
    QList<Entry> entries = readArchive(archive);
    QCOMPARE(namesOf(entries),
             (QStringList{QStringLiteral("clients.dbt"), QStringLiteral("ClientLog.dbt")}));
    QCOMPARE(entries[0].bytes, QByteArray("first"));

    m_clock.advance(10);
    const QString next = backup.backUpNow();
    QCOMPARE(next, archivePath(QStringLiteral("20231015_0931.zip")));
    QCOMPARE(readArchive(next).value(0).bytes, QByteArray("second"));
    QCOMPARE(QDir(backup.archiveFolder()).entryList(QDir::Files).size(), 2);
}

void TestBackup::storesWhatDeflateWouldEnlarge_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("method");
    QTest::newRow("repetitive table") << QByteArray("0888123456,Ivan Petrov\r\n").repeated(400)
                                      << ZIP_CM_DEFLATE;
    QTest::newRow("random bytes") << randomBytes(5000) << ZIP_CM_STORE;
    QTest::newRow("empty file") << QByteArray("") << ZIP_CM_STORE;
}

void TestBackup::storesWhatDeflateWouldEnlarge()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, method);
    put(QStringLiteral("Log.dbt"), bytes);
    const QList<Entry> entries = readArchive(Backup(m_program->path(), m_clock).backUpNow());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].method, method);
    QCOMPARE(entries[0].bytes, bytes);
}

void TestBackup::automaticBackupCanBeSwitchedOff()
{
    put(QStringLiteral("Log.dbt"), "log");
    Backup backup(m_program->path(), m_clock);
    QVERIFY(!backup.BackupTimerTimer(false).has_value());
    const std::optional<Backup::Snapshot> snapshot = backup.BackupTimerTimer(true);
    QVERIFY(snapshot.has_value());
    // What the snapshot read is archived, whatever the file holds by the time it is written.
    put(QStringLiteral("Log.dbt"), "log saved later");
    Backup::write(*snapshot);
    QCOMPARE(readArchive(snapshot->archive).first().bytes, QByteArray("log"));
    QCOMPARE(namesOf(readArchive(archivePath(QStringLiteral("20231015_0930.zip")))),
             QStringList{QStringLiteral("Log.dbt")});
}

void TestBackup::backupErrors_data()
{
    QTest::addColumn<QString>("blocker"); // a file that stands in the archive's way
    QTest::newRow("archive folder is a file") << QStringLiteral("Archive");
    QTest::newRow("same-minute archive is not a ZIP") << QStringLiteral("Archive/20231015_0930.zip");
}

void TestBackup::backupErrors()
{
    QFETCH(QString, blocker);
    put(QStringLiteral("clients.dbt"), "clients");
    m_program->mkpath(QStringLiteral("Archive"));
    if (blocker == QStringLiteral("Archive"))
        QVERIFY(m_program->rmdir(QStringLiteral("Archive")));
    put(blocker, "not a zip");

    QVERIFY_THROWS_EXCEPTION(VarnelError, Backup(m_program->path(), m_clock).backUpNow());
    QCOMPARE(get(blocker), QByteArray("not a zip"));
    QCOMPARE(get(QStringLiteral("clients.dbt")), QByteArray("clients"));
}

void TestBackup::restoreReplacesDataFilesAndReloads()
{
    put(QStringLiteral("clients.dbt"), table(QStringLiteral("archived clients")));
    put(QStringLiteral("Log.dbt"), table(QStringLiteral("archived log")));
    Backup backup(m_program->path(), m_clock);
    backup.backUpNow();
    put(QStringLiteral("clients.dbt"), table(QStringLiteral("newer clients")));
    put(QStringLiteral("Log.dbt"), "newer log");
    put(QStringLiteral("Devices.bin"), "devices");

    QStringList steps;
    backup.setSaveFirst([&] {
        QCOMPARE(get(QStringLiteral("clients.dbt")), table(QStringLiteral("newer clients")));
        steps << QStringLiteral("save");
    });
    backup.setAfterRestore([&](const QStringList &restored) {
        // The files are already in place when the tables are reloaded.
        QCOMPARE(get(QStringLiteral("clients.dbt")), table(QStringLiteral("archived clients")));
        steps << restored;
    });
    backup.restore(QStringLiteral("20231015_0930.zip"));
    QCOMPARE(get(QStringLiteral("clients.dbt")), table(QStringLiteral("archived clients")));
    QCOMPARE(get(QStringLiteral("Log.dbt")), table(QStringLiteral("archived log")));
    QCOMPARE(get(QStringLiteral("Devices.bin")), QByteArray("devices"));
    QCOMPARE(steps, (QStringList{QStringLiteral("save"), QStringLiteral("clients.dbt"),
                                 QStringLiteral("Log.dbt")}));
    QCOMPARE(m_program->entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("Archive"), QStringLiteral("clients.dbt"),
                          QStringLiteral("Devices.bin"), QStringLiteral("Log.dbt")}));
}

void TestBackup::restoreWritesOnlyTheThreeDataFiles()
{
    put(QStringLiteral("varnel.ini"), "[Port]\r\nCOM=3\r\n");
    put(QStringLiteral("varnel"), "program");
    m_program->mkpath(QStringLiteral("Archive"));
    writeArchive(archivePath(QStringLiteral("other.zip")),
                 {{QStringLiteral("varnel.ini"), "[Port]\r\nCOM=9\r\n"},
                  {QStringLiteral("varnel"), "replaced program"},
                  {QStringLiteral("English.lng"), "language"},
                  {QStringLiteral("sub/CLIENTLOG.DBT"), table(QStringLiteral("client log"))}});

    const QStringList restored = Backup(m_program->path(), m_clock).restore(QStringLiteral("other.zip"));

    QCOMPARE(restored, QStringList{QStringLiteral("ClientLog.dbt")});
    QCOMPARE(get(QStringLiteral("ClientLog.dbt")), table(QStringLiteral("client log")));
    QCOMPARE(get(QStringLiteral("varnel.ini")), QByteArray("[Port]\r\nCOM=3\r\n"));
    QCOMPARE(get(QStringLiteral("varnel")), QByteArray("program"));
    QVERIFY(!QFile::exists(path(QStringLiteral("English.lng"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("sub"))));
}

void TestBackup::refusedArchiveChangesNothing_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("corrupt"); // flip a byte inside the stored random entry
    QTest::addColumn<QString>("message");

    const QByteArray good = table(QStringLiteral("archived"));
    const QByteArray random = randomBytes(2000);
    const Entry goodClients{QStringLiteral("clients.dbt"), good};
    QTest::newRow("garbage")
        << QList<Entry>{goodClients, {QStringLiteral("Log.dbt"), "garbage, not a table"}} << false
        << QStringLiteral("Archive entry \"Log.dbt\" refused: not a table file");
    QTest::newRow("truncated table")
        << QList<Entry>{goodClients, {QStringLiteral("Log.dbt"), good.left(good.size() / 2)}}
        << false << QStringLiteral("Archive entry \"Log.dbt\" refused: not a table file");
    QTest::newRow("damaged data")
        << QList<Entry>{goodClients, {QStringLiteral("Log.dbt"), random}} << true
        << QStringLiteral("Archive entry \"Log.dbt\" refused: it cannot be read whole");
    QTest::newRow("symbolic link")
        << QList<Entry>{goodClients,
                        {QStringLiteral("Log.dbt"), "/etc/passwd", ZIP_CM_STORE, true}}
        << false << QStringLiteral("Archive entry \"Log.dbt\" refused: it is a symbolic link");
    QTest::newRow("second entry of a name")
        << QList<Entry>{goodClients, {QStringLiteral("Log.dbt"), good},
                        {QStringLiteral("sub/LOG.DBT"), good}}
        << false << QStringLiteral("Archive entry \"sub/LOG.DBT\" refused: a second entry");
    QTest::newRow("climbing name")
        << QList<Entry>{goodClients, {QStringLiteral("../x"), good}} << false
        << QStringLiteral("Archive entry \"../x\" refused: its name leads out");
    QTest::newRow("climbing data file, backslash")
        << QList<Entry>{goodClients, {QStringLiteral("..\\Log.dbt"), good}} << false
        << QStringLiteral("Archive entry \"..\\Log.dbt\" refused: its name leads out");
    QTest::newRow("absolute name")
        << QList<Entry>{{QStringLiteral("/tmp/clients.dbt"), good}} << false
        << QStringLiteral("Archive entry \"/tmp/clients.dbt\" refused: its name leads out");
    QTest::newRow("over the size bound")
        << QList<Entry>{goodClients,
                        {QStringLiteral("Log.dbt"),
                         QByteArray(RestoreStaging::kMaxEntryBytes + 1, '\0'), ZIP_CM_DEFLATE}}
        << false << QStringLiteral("Archive entry \"Log.dbt\" refused: larger than 64 MiB");
}

void TestBackup::refusedArchiveChangesNothing()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, corrupt);
    QFETCH(QString, message);

    const QByteArray clients = table(QStringLiteral("current clients"));
    const QByteArray log = table(QStringLiteral("current log"));
    put(QStringLiteral("clients.dbt"), clients);
    put(QStringLiteral("Log.dbt"), log);
    m_program->mkpath(QStringLiteral("Archive"));
    const QString archive = archivePath(QStringLiteral("crafted.zip"));
    writeArchive(archive, entries);
    if (corrupt) {
        // One byte of the stored random data flipped: its checksum no longer matches.
        QByteArray bytes = get(archive);
        const qsizetype at = bytes.indexOf(entries.last().bytes.left(64));
        QVERIFY(at > 0);
        bytes[at + 1000] = char(bytes[at + 1000] ^ 0x5A);
        put(archive, bytes);
    }

    bool touched = false;
    Backup backup(m_program->path(), m_clock);
    backup.setSaveFirst([&] { touched = true; });
    backup.setAfterRestore([&](const QStringList &) { touched = true; });
    try {
        backup.restore(QStringLiteral("crafted.zip"));
        QFAIL("a crafted archive was restored");
    } catch (const VarnelError &error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
    QVERIFY(!touched);
    QCOMPARE(get(QStringLiteral("clients.dbt")), clients);
    QCOMPARE(get(QStringLiteral("Log.dbt")), log);
    QCOMPARE(m_program->entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("Archive"), QStringLiteral("clients.dbt"),
                          QStringLiteral("Log.dbt")}));
    QCOMPARE(QDir(m_root->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("program")});
}

void TestBackup::restoreFailingPartWayReloadsWhatItReplaced()
{
    put(QStringLiteral("clients.dbt"), table(QStringLiteral("current clients")));
    m_program->mkpath(QStringLiteral("Archive"));
    writeArchive(archivePath(QStringLiteral("two.zip")),
                 {{QStringLiteral("clients.dbt"), table(QStringLiteral("archived clients"))},
                  {QStringLiteral("Log.dbt"), table(QStringLiteral("archived log"))}});
    // A folder where "Log.dbt" should be: that file cannot be replaced.
    QVERIFY(m_program->mkdir(QStringLiteral("Log.dbt")));

    QStringList reloaded;
    Backup backup(m_program->path(), m_clock);
    backup.setAfterRestore([&](const QStringList &restored) { reloaded = restored; });
    try {
        backup.restore(QStringLiteral("two.zip"));
        QFAIL("a file was written over a folder");
    } catch (const VarnelError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Cannot create file \"%1\". ")
                                                .arg(path(QStringLiteral("Log.dbt")))),
                 qPrintable(error.message()));
    }
    QCOMPARE(get(QStringLiteral("clients.dbt")), table(QStringLiteral("archived clients")));
    QCOMPARE(reloaded, QStringList{QStringLiteral("clients.dbt")});
}

void TestBackup::restoreOfNonArchiveChangesNothing()
{
    put(QStringLiteral("clients.dbt"), "current clients");
    m_program->mkpath(QStringLiteral("Archive"));
    put(archivePath(QStringLiteral("notes.txt")), "clients.dbt is important");

    bool reloaded = false;
    Backup backup(m_program->path(), m_clock);
    backup.setAfterRestore([&](const QStringList &) { reloaded = true; });
    try {
        backup.restore(QStringLiteral("notes.txt"));
        QFAIL("a text file restored as an archive");
    } catch (const VarnelError &error) {
        QVERIFY(error.message().startsWith(archivePath(QStringLiteral("notes.txt"))));
    }
    QCOMPARE(get(QStringLiteral("clients.dbt")), QByteArray("current clients"));
    QVERIFY(!reloaded);
}

void TestBackup::restoreStaysInArchiveFolder()
{
    put(QStringLiteral("clients.dbt"), "current clients");
    m_program->mkpath(QStringLiteral("Archive"));
    writeArchive(m_root->filePath(QStringLiteral("outside.zip")),
                 {{QStringLiteral("clients.dbt"), "outside clients"}});

    QVERIFY_THROWS_EXCEPTION(VarnelError, Backup(m_program->path(), m_clock)
                                              .restore(QStringLiteral("../../outside.zip")));
    QCOMPARE(get(QStringLiteral("clients.dbt")), QByteArray("current clients"));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
