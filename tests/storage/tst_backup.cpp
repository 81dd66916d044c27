#include "common/Clock.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "storage/Backup.h"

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

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

} // namespace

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
    void restoreSkipsDamagedEntry();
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

    const QString archive = Backup(m_program->path(), m_clock).BackupBtnClick();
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
    const QString archive = backup.BackupBtnClick();

    put(QStringLiteral("clients.dbt"), "second");
    put(QStringLiteral("ClientLog.dbt"), "client log");
    m_clock.advance(50);
    QCOMPARE(backup.BackupBtnClick(), archive);
    QList<Entry> entries = readArchive(archive);
    QCOMPARE(namesOf(entries),
             (QStringList{QStringLiteral("clients.dbt"), QStringLiteral("ClientLog.dbt")}));
    QCOMPARE(entries[0].bytes, QByteArray("first"));

    m_clock.advance(10);
    const QString next = backup.BackupBtnClick();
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
    const QList<Entry> entries = readArchive(Backup(m_program->path(), m_clock).BackupBtnClick());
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

    QVERIFY_THROWS_EXCEPTION(VarnelError, Backup(m_program->path(), m_clock).BackupBtnClick());
    QCOMPARE(get(blocker), QByteArray("not a zip"));
    QCOMPARE(get(QStringLiteral("clients.dbt")), QByteArray("clients"));
}

void TestBackup::restoreReplacesDataFilesAndReloads()
{
    put(QStringLiteral("clients.dbt"), "archived clients");
    put(QStringLiteral("Log.dbt"), "archived log");
    Backup backup(m_program->path(), m_clock);
    backup.BackupBtnClick();
    put(QStringLiteral("clients.dbt"), "newer clients");
    put(QStringLiteral("Log.dbt"), "newer log");
    put(QStringLiteral("Devices.bin"), "devices");

    QStringList reloaded;
    backup.setAfterRestore([&](const QStringList &restored) {
        // The files are already in place when the tables are reloaded.
        QCOMPARE(get(QStringLiteral("clients.dbt")), QByteArray("archived clients"));
        reloaded = restored;
    });
    backup.restore(QStringLiteral("20231015_0930.zip"));
    QCOMPARE(get(QStringLiteral("clients.dbt")), QByteArray("archived clients"));
    QCOMPARE(get(QStringLiteral("Log.dbt")), QByteArray("archived log"));
    QCOMPARE(get(QStringLiteral("Devices.bin")), QByteArray("devices"));
    QCOMPARE(reloaded, (QStringList{QStringLiteral("clients.dbt"), QStringLiteral("Log.dbt")}));
}

void TestBackup::restoreWritesOnlyTheThreeDataFiles()
{
    put(QStringLiteral("varnel.ini"), "[Port]\r\nCOM=3\r\n");
    put(QStringLiteral("varnel"), "program");
    m_program->mkpath(QStringLiteral("Archive"));
    writeArchive(archivePath(QStringLiteral("evil.zip")),
                 {{QStringLiteral("varnel.ini"), "[Port]\r\nCOM=9\r\n"},
                  {QStringLiteral("varnel"), "replaced program"},
                  {QStringLiteral("English.lng"), "language"},
                  {QStringLiteral("../x"), "outside"},
                  {QStringLiteral("../../clients.dbt"), "climbing clients"},
                  {QStringLiteral("..\\Log.dbt"), "backslash log"},
                  {QStringLiteral("sub/CLIENTLOG.DBT"), "client log"}});

    QStringList reloaded;
    Backup backup(m_program->path(), m_clock);
    backup.setAfterRestore([&](const QStringList &restored) { reloaded = restored; });
    const QStringList restored = backup.restore(QStringLiteral("evil.zip"));

    QCOMPARE(restored, (QStringList{QStringLiteral("clients.dbt"), QStringLiteral("Log.dbt"),
                                    QStringLiteral("ClientLog.dbt")}));
    QCOMPARE(reloaded, restored);
    QCOMPARE(get(QStringLiteral("clients.dbt")), QByteArray("climbing clients"));
    QCOMPARE(get(QStringLiteral("Log.dbt")), QByteArray("backslash log"));
    QCOMPARE(get(QStringLiteral("ClientLog.dbt")), QByteArray("client log"));
    QCOMPARE(get(QStringLiteral("varnel.ini")), QByteArray("[Port]\r\nCOM=3\r\n"));
    QCOMPARE(get(QStringLiteral("varnel")), QByteArray("program"));
    QVERIFY(!QFile::exists(path(QStringLiteral("English.lng"))));
    QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("x"))));
    QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("clients.dbt"))));
    QCOMPARE(QDir(m_root->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("program")});
}

void TestBackup::restoreSkipsDamagedEntry()
{
    const QByteArray payload = randomBytes(2000);
    put(QStringLiteral("clients.dbt"), "current clients");
    put(QStringLiteral("Log.dbt"), "current log");
    m_program->mkpath(QStringLiteral("Archive"));
    const QString archive = archivePath(QStringLiteral("damaged.zip"));
    writeArchive(archive, {{QStringLiteral("clients.dbt"), payload},
                           {QStringLiteral("Log.dbt"), "archived log"}});
    // Flip one byte of the stored clients data: its checksum no longer matches.
    QByteArray bytes = get(archive);
    const qsizetype at = bytes.indexOf(payload.left(64));
    QVERIFY(at > 0);
    bytes[at + 1000] = char(bytes[at + 1000] ^ 0x5A);
    put(archive, bytes);

    const QStringList restored = Backup(m_program->path(), m_clock).restore(QStringLiteral("damaged.zip"));
    QCOMPARE(restored, QStringList{QStringLiteral("Log.dbt")});
    QCOMPARE(get(QStringLiteral("clients.dbt")), QByteArray("current clients"));
    QCOMPARE(get(QStringLiteral("Log.dbt")), QByteArray("archived log"));
}

void TestBackup::restoreFailingPartWayReloadsWhatItReplaced()
{
    put(QStringLiteral("clients.dbt"), "current clients");
    m_program->mkpath(QStringLiteral("Archive"));
    writeArchive(archivePath(QStringLiteral("two.zip")),
                 {{QStringLiteral("clients.dbt"), "archived clients"},
                  {QStringLiteral("Log.dbt"), "archived log"}});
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
    QCOMPARE(get(QStringLiteral("clients.dbt")), QByteArray("archived clients"));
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
