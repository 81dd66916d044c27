// Files on a disk that takes no more: a damaged table that cannot be copied aside is never
// written over, and a failed save says why in the system's words. A file size limit on this
// process stands in for the full disk.
#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "config/IniFile.h"
#include "i18n/MessageCatalogue.h"
#include "modem/PortDiagnostics.h"
#include "registration/ClientTables.h"
#include "storage/CsvText.h"
#include "storage/DamagedFile.h"
#include "storage/EventJournal.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "support/FullDisk.h"
#include "support/ManualClock.h"
#include "support/SupervisionFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Fixed wall time in Unix seconds for the clocks the tables and the log are built with.
constexpr qint64 kNow = 1710237600;
// The file size limit for most tests here, 65536 bytes.
constexpr rlim_t kLimit = 64 * 1024;

// Reads a whole file and gives an empty array when it cannot be opened, so a missing file compares
// as empty.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestUnwritableFiles : public QObject
{
    Q_OBJECT

private slots:
    void damagedTableWithoutCopyIsNeverWritten_data();
    void damagedTableWithoutCopyIsNeverWritten();
    void failedSaveKeepsTheSystemsReason();
    void everyWholeFileWriteKeepsTheOldFile_data();
    void everyWholeFileWriteKeepsTheOldFile();
    void refusedEntriesWaitForRoom();
    void failedWorkerSaveIsReportedAndKeepsTheOldFile_data();
    void failedWorkerSaveIsReportedAndKeepsTheOldFile();
};

void TestUnwritableFiles::damagedTableWithoutCopyIsNeverWritten_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("Client table") << u"clients.dbt"_s;
    QTest::newRow("Device table") << u"Devices.bin"_s;
    QTest::newRow("Event log") << u"Log.dbt"_s;
}

void TestUnwritableFiles::damagedTableWithoutCopyIsNeverWritten()
{
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // The junk is four times the limit, so copying it aside under the limit has to fail.
    const QByteArray damaged(4 * kLimit, 'x');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(damaged), damaged.size());
    }
    ManualClock clock(kNow);
    OperatorChannel reports;
    DeviceTables tables(clock, dir.path(), dir.path(), reports);
    EventLog log(clock, dir.path(), reports);
    Table problems(4);
    MessageCatalogue messages;
    ClientTables clients(tables.clients(), tables.devices(), problems, messages, tables,
                         tables.clientsFile());

    QString message;
    {
        // The size limit holds only while full is in scope, so the file can be read but not copied
        // aside.
        const FullDisk full(kLimit);
        try {
            // Only the loader that matches this row's file is called.
            if (fileName == u"clients.dbt")
                tables.loadClients();
            else if (fileName == u"Devices.bin")
                tables.loadDevices();
            else
                log.LoadLog();
        } catch (const VarnelError &error) {
            message = error.message();
        }
    }
    // The message must name the file, give the system's reason and say the file will not be
    // written.
    QVERIFY2(message.contains(u'"' + path +
                              u"\" could not be loaded and could not be kept "
                              u"aside (File too large); it will not be written"_s),
             qPrintable(message));
    // The file must stay held as damaged, and the failed copy must leave no file named with the
    // .damaged- suffix.
    QVERIFY(DamagedFile::isHeld(path));
    QCOMPARE(QDir(dir.path()).entryList({fileName + u".damaged-*"_s}), QStringList());

    // The disk has room again, and the tables get content to save: the name stays untouched.
    clients.addClient(u"Първи"_s, u"0888000001"_s);
    // Each save is awaited before the file is compared, so a late write would still show up in the
    // check below.
    clients.SaveClients();
    clients.waitForSaves();
    clients.LoadClient();
    log.AddToLog(u"104");
    log.SaveLog();
    log.waitForSaves();
    QCOMPARE(contentOf(path), damaged);
}

void TestUnwritableFiles::failedSaveKeepsTheSystemsReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Log.dbt"_s);
    Table small(3);
    // A small table is saved first without a limit; its bytes are what the failed save must leave.
    GridTableFile::save(small, path);
    const QByteArray before = contentOf(path);
    Table large(3);
    // 4000 rows of Cyrillic text come well over 64 KiB, so the save runs into the limit.
    large.setRows(4000);
    for (int row = 1; row < large.rows(); ++row)
        large.setCell(2, row, u"Периодичен тест завършен"_s);

    QString message;
    {
        const FullDisk full(kLimit);
        try {
            GridTableFile::save(large, path);
        } catch (const VarnelError &error) {
            message = error.message();
        }
    }
    // The text after the file name is the system's own reason for the refused write.
    QCOMPARE(message, u"Cannot create file \""_s + path + u"\". File too large"_s);
    QCOMPARE(contentOf(path), before);
}

void TestUnwritableFiles::everyWholeFileWriteKeepsTheOldFile_data()
{
    // Each writer replaces a file that already holds more than the disk has room for now; the
    // write must fail and leave the file byte for byte as it was.
    using Write = std::function<bool(const QString &path)>; // true when it reported the failure
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Write>("write");
    // threw turns a thrown VarnelError into true; a writer that reports by return value uses its
    // own lambda instead.
    const auto threw = [](const std::function<void()> &step) {
        try {
            step();
        } catch (const VarnelError &) {
            return true;
        }
        return false;
    };

    QTest::newRow("settings file") << u"varnel.ini"_s << Write([threw](const QString &path) {
        return threw([&path] { IniFile(path).writeInteger(u"Settings", u"ComNumber", 12345); });
    });
    QTest::newRow("comma-separated text")
        << u"imptemp.csv"_s << Write([threw](const QString &path) {
               return threw([&path] { CsvText::write({{u"Име"_s, u"Телефон"_s}}, path); });
           });
    QTest::newRow("journal") << u"Log.jnl"_s << Write([threw](const QString &path) {
        return threw([&path] { EventJournal(path).reset(EventJournal::digestOf("Log.dbt")); });
    });
    // Port diagnostics report failure by write() returning false rather than by throwing, so the
    // result is inverted.
    QTest::newRow("port diagnostics") << u"APRO.LOG"_s << Write([](const QString &path) {
        const ManualClock clock(kNow);
        PortDiagnostics diagnostics(QFileInfo(path).dir(), clock);
        diagnostics.startLog();
        diagnostics.event(u"port opened"_s);
        return !diagnostics.write();
    });
}

void TestUnwritableFiles::everyWholeFileWriteKeepsTheOldFile()
{
    using Write = std::function<bool(const QString &path)>;
    QFETCH(QString, fileName);
    QFETCH(Write, write);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // These 47 bytes are already more than the 16-byte limit below, so even a rewrite of the same
    // size cannot fit.
    const QByteArray before = "[Settings]\r\nComNumber=3\r\nNextAlarm=1710237600\r\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }
    bool reported = false;
    {
        const FullDisk full(16);
        // Every writer gets the same old content whatever its format; the test checks only that it
        // reported and left the file alone.
        reported = write(path);
    }
    QVERIFY(reported);
    QCOMPARE(contentOf(path), before);
    // Listing hidden files as well proves that no temporary or partial file is left next to the
    // old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
}

void TestUnwritableFiles::refusedEntriesWaitForRoom()
{
    QTemporaryDir dir;
    ManualClock clock(kNow);
    OperatorChannel reports;
    EventLog log(clock, dir.path(), reports);
    log.LoadLog();
    for (int i = 0; i < 2000; ++i)
        log.AddToLog(u"020", u"Лампа %1"_s.arg(i));
    log.SaveLog(); // far larger than the room left below
    log.waitForSaves();
    // The spy records each report sent to the operator channel; first().first() below is the first
    // report's first argument.
    QSignalSpy failures(&reports, &OperatorChannel::reported);
    {
        // The limit is set 10 bytes above the journal's current size.
        const FullDisk full(QFileInfo(log.journalPath()).size() + 10);
        for (int i = 0; i < 5; ++i)
            log.AddToLog(u"021", u"Лампа %1"_s.arg(i));
        // Two flushes under the limit must both fail, yet they must bring only one report.
        log.flushEntries();
        log.waitForSaves();
        log.flushEntries();
        log.waitForSaves();
    }
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().first().toString().contains(u"File too large"_s),
             qPrintable(failures.first().first().toString()));

    // Room again: the next flush writes everything, without a new report.
    log.flushEntries();
    log.waitForSaves();
    QCOMPARE(failures.size(), 1);
    // reloaded uses the same directory, so it reads only what is on disk now.
    EventLog reloaded(clock, dir.path(), reports);
    reloaded.LoadLog();
    QCOMPARE(SupervisionFixture::dataRows(reloaded.table()),
             SupervisionFixture::dataRows(log.table()));
    QCOMPARE(reloaded.LogCount(), 2006);
}

void TestUnwritableFiles::failedWorkerSaveIsReportedAndKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("Event log") << u"Log.dbt"_s;
    QTest::newRow("Client table") << u"clients.dbt"_s;
}

void TestUnwritableFiles::failedWorkerSaveIsReportedAndKeepsTheOldFile()
{
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    ManualClock clock(kNow);
    OperatorChannel reports;
    DeviceTables tables(clock, dir.path(), dir.path(), reports);
    EventLog log(clock, dir.path(), reports);
    Table problems(4);
    MessageCatalogue messages;
    ClientTables clients(tables.clients(), tables.devices(), problems, messages, tables,
                         tables.clientsFile());
    const bool isLog = fileName == u"Log.dbt";
    const QString path = dir.filePath(fileName);
    // Each save is followed by waitForSaves before the file is read back or the failures are
    // counted.
    const auto save = [&] {
        if (isLog) {
            log.SaveLog();
            log.waitForSaves();
        } else {
            clients.SaveClients();
            clients.waitForSaves();
        }
    };
    log.LoadLog();
    log.AddToLog(u"104");
    clients.addClient(u"Първи"_s, u"0888000001"_s);
    // This first save, made with room, writes the small table the failed saves must keep.
    save();
    const QByteArray before = contentOf(path);
    QVERIFY(!before.isEmpty());
    // Far more than the room left below.
    for (int i = 0; i < 2000; ++i) {
        log.AddToLog(u"020", u"Лампа %1"_s.arg(i));
        // Both tables grow on each round, so whichever file the row checks has grown beyond the
        // limit.
        clients.addClient(u"Лампа %1"_s.arg(i), u"0888%1"_s.arg(100000 + i));
    }

    QSignalSpy failures(&reports, &OperatorChannel::reported);
    {
        // Room for the journal's checkpoint, not for the file.
        const FullDisk full(QFileInfo(log.journalPath()).size() + 4096);
        save();
        save(); // the same failure again is not reported again
    }
    // Two failed saves give one report, with the system's reason after the file name.
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.first().first().toString(),
             u"Cannot create file \""_s + path + u"\". File too large"_s);
    QCOMPARE(contentOf(path), before);
    // No file whose name starts with the table's name may remain except the table itself, so a
    // half-written copy would fail the row.
    QCOMPARE(QDir(dir.path()).entryList({fileName + u"*"_s}, QDir::Files | QDir::Hidden),
             QStringList{fileName});

    // Room again: the next save writes the table as it is.
    save();
    QCOMPARE(failures.size(), 1);
    Table onDisk(1);
    // The file is loaded afresh from disk and compared row by row with the table in memory.
    GridTableFile::load(onDisk, path);
    QCOMPARE(SupervisionFixture::dataRows(onDisk),
             SupervisionFixture::dataRows(isLog ? log.table() : tables.clients()));
}

QTEST_GUILESS_MAIN(TestUnwritableFiles)
#include "tst_unwritablefiles.moc"
