// The console core as the main window runs it: start-up against real files and the simulated
// controller, the system tick and what the main window shows of it, a due periodic test, an
// SMS, and shutdown.
#include "console/Console.h"
#include "support/SimulatedController.h"

#include "common/Table.h"
#include "common/UnixTime.h"
#include "config/IniFile.h"
#include "modem/SteadyClock.h"
#include "storage/GridTableFile.h"
#include "storage/ZipArchive.h"
#include "supervision/LogRecordMessagesType.h"
#include "supervision/TestProgress.h"
#include "support/ManualClock.h"
#include "support/SmtpServer.h"
#include "ui/MainWindowPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Start time of every fixture clock; archive and moved-aside names in these tests are derived from
// it.
constexpr qint64 kNow = 1710237600; // 12.03.2024 10:00:00

// Tests compare the log's text column with the Bulgarian event text for a code, looked up here; an
// unknown code gives an empty string.
QString eventText(QStringView code)
{
    for (const LogRecordMessagesType &entry : LogRecordMessages()) {
        if (entry.Code == code)
            return entry.EventBG.toString();
    }
    return {};
}

// Row 0 is the header, so cells are collected from row 1 on.
QStringList column(const Table &table, int col)
{
    QStringList cells;
    for (int row = 1; row < table.rows(); ++row)
        cells << table.cell(col, row);
    return cells;
}

// The program folder holds varnel.ini, clients.dbt, Log.dbt, Archive and outbox; the working
// folder holds Devices.bin, APRO.LOG and trace.txt.
struct ConsoleFixture
{
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    ManualClock clock{kNow};
    SteadyClock steady;
    SimulatedController simulator;
    std::unique_ptr<Console> console;
    // What the main window would show of it.
    std::unique_ptr<MainWindowPresenter> presenter;
    QStringList errors;

    // The presenter is built on *console, so it goes first; the simulated controller is stopped
    // only after the console that talks to it is gone.
    ~ConsoleFixture()
    {
        presenter.reset();
        console.reset();
        simulator.stop();
    }

    QString programFile(const QString &name) const { return programDir.filePath(name); }

    // A failed open returns from this helper only; the test goes on with the failure recorded.
    void writeSettings(const QByteArray &text)
    {
        QFile file(programFile(u"varnel.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Both tables get a numbered row per client from row 1, under the header row; the client table
    // has three columns, the device table five, with columns 3 and 4 left empty.
    void writeClients(const QList<QStringList> &rows)
    {
        Table clients(3);
        clients.setRows(int(rows.size()) + 1);
        for (int row = 1; row <= rows.size(); ++row) {
            clients.setInt(0, row, row);
            clients.setCell(1, row, rows[row - 1][0]);
            clients.setCell(2, row, rows[row - 1][1]);
        }
        GridTableFile::save(clients, programFile(u"clients.dbt"_s));
        Table devices(5);
        devices.setRows(int(rows.size()) + 1);
        for (int row = 1; row <= rows.size(); ++row) {
            devices.setInt(0, row, row);
            devices.setCell(1, row, rows[row - 1][0]);
            devices.setCell(2, row, rows[row - 1][1]);
        }
        GridTableFile::save(devices, workingDir.filePath(u"Devices.bin"_s));
    }

    // Answers are "phone=outcome" strings, with the outcomes ok, fail and silent used here.
    bool startSimulator(const QStringList &answers)
    {
        return simulator.start(programDir.path(), answers);
    }

    // The old presenter refers to the console about to be replaced, so it is dropped first; each
    // reported message lands in errors, and the connection ends with the console it is bound to.
    void create(Console::Intervals intervals = fastIntervals())
    {
        presenter.reset();
        console = std::make_unique<Console>(
            Console::Paths{programDir.path(), workingDir.path(), u"varnel"_s, {}, false}, clock,
            steady, intervals);
        QObject::connect(&console->operatorChannel(), &OperatorChannel::reported, console.get(),
                         [this](const QString &message) { errors << message; });
        presenter = std::make_unique<MainWindowPresenter>(*console);
    }

    static Console::Intervals fastIntervals()
    {
        Console::Intervals intervals;
        // The tests drive the tick themselves.
        intervals.systemTickMs = 3600000;
        intervals.firstBackupMs = 3600000;
        intervals.logSaveDelayMs = 50;
        intervals.callWaitMs = 1500;
        intervals.alerts.batchWindowMs = 200;
        return intervals;
    }

    // Table(1) is only a starting shape; load gives it the columns stored in the file.
    static std::unique_ptr<Table> readBack(const QString &path)
    {
        auto table = std::make_unique<Table>(1);
        GridTableFile::load(*table, path);
        return table;
    }
};

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void countdownText_data();
    void countdownText();
    void fullDayAgainstTheSimulator();
    void dueTestPostponedWhilePortClosed();
    void logSavedSoonAfterEachEntry();
    void firstBackupSoonAfterStartThenDaily();
    void failedBackupReportsThroughTheErrorChannel_data();
    void failedBackupReportsThroughTheErrorChannel();
    void backupButtonArchivesTheWholeLog();
    void exitWaitsForTheArchiveUnderWay();
    void restoreOfReorderedClientsKeepsMarksWithTheirPhones();
    void startsWithoutFilesAndReportsDamagedLog();
    void damagedDeviceTableIsRebuiltFromClients();
    void shutdownDuringTestLeavesItDue();
    void clockThatWasAheadCannotPushTheTestAway();
    void clockCorrectedWhileRunningBringsTheTestBack();
    void closeBeforeStartUpWritesNothing();
    void settingsConfirmedReachTheirOwners();
    void removedClientIsRecorded();
    void lookingAtTheSettingsKeepsSupervising();
    void operatorStopsTheTest();
    void firstStartSaysWhereToChooseThePort();
    void alertsGoOutThroughTheConsole();
    void personalDataIsForItsOwnerOnly();
};

void TestConsole::countdownText_data()
{
    QTest::addColumn<qint64>("secondsToGo");
    QTest::addColumn<QString>("expected");
    // 259200 = 3 × 86400; the plural "дена" is used here and the singular "ден" for one day.
    QTest::newRow("three days") << qint64(259200) << u"Време до тест : 3 дена 0:00:00"_s;
    // 90061 = 86400 + 3600 + 60 + 1, shown as one day and 1:01:01.
    QTest::newRow("one day") << qint64(90061) << u"Време до тест : 1 ден 1:01:01"_s;
    QTest::newRow("under a minute") << qint64(59) << u"Време до тест : 0:00:59"_s;
    QTest::newRow("hours") << qint64(36000 + 5) << u"Време до тест : 10:00:05"_s;
    // A test that is due but cannot start shows zero, never a negative time.
    QTest::newRow("due, cannot start") << qint64(-125) << u"Време до тест : 0:00:00"_s;
}

void TestConsole::countdownText()
{
    QFETCH(qint64, secondsToGo);
    QFETCH(QString, expected);
    ConsoleFixture f;
    f.create();
    QCOMPARE(f.presenter->countdownText(secondsToGo), expected);
}

void TestConsole::fullDayAgainstTheSimulator()
{
    ConsoleFixture f;
    // Last is 200000 s back and next an hour ahead, so the test is not yet due at start-up and the
    // schedule is Kept.
    f.writeSettings("[Port]\r\nCOM=1\r\n[Settings]\r\nSupervision=0\r\nLastAlarm=" +
                    QByteArray::number(kNow - 200000) +
                    "\r\nNextAlarm=" + QByteArray::number(kNow + 3600) + "\r\n");
    f.writeClients({{u"Първи"_s, u"0888000001"_s}, {u"Втори"_s, u"0888000002"_s}});
    QVERIFY(f.startSimulator({u"0888000001=ok"_s, u"0888000002=fail"_s}));
    f.create();

    f.console->start();
    QVERIFY2(f.console->link().isOpen(), qPrintable(f.errors.join(u';')));
    // The test can start only once the simulated controller reports GSM status 1.
    QTRY_COMPARE_WITH_TIMEOUT(f.console->modemState().GSMStatus(), quint8(1), 5000);
    f.console->systemTick().SystemTimerTimer();
    QCOMPARE(f.presenter->view().statusPane, u"Готовност"_s);
    QCOMPARE(f.presenter->view().comPane, u"COM1|Baud:115200"_s);
    // 3600 seconds to go, shown as 1:00:00.
    QCOMPARE(f.presenter->view().countdown, u"Време до тест : 1:00:00"_s);
    QCOMPARE(f.presenter->view().gsmStatus, u"Статус : GSM модул функционира!"_s);
    QVERIFY(!f.presenter->view().gsmStatusBlinking);

    // The test falls due on a tick while the controller is GSM ready.
    f.clock.set(kNow + 3600);
    QSignalSpy finished(&f.console->periodicTest(), &PeriodicTest::finished);
    // The clock now equals next, which is due, so this tick starts the test.
    f.console->systemTick().SystemTimerTimer();
    QVERIFY(f.console->periodicTest().PeriodicTestStarted());
    QVERIFY(finished.wait(20000));
    // The next test is set three days (259200 s) after the one that just ran.
    QCOMPARE(f.console->settings().nextAlarm, kNow + 3600 + 259200);

    // An SMS from the second client with code 020, which the console counts as a battery problem.
    f.simulator.write("sms +359888000002 020\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.console->battProblems().BatteryProblemsCount(), 1, 5000);

    f.console->shutDown();
    QVERIFY(!f.console->link().isOpen());

    const auto log = f.readBack(f.programFile(u"Log.dbt"_s));
    QCOMPARE(column(*log, 2), QStringList({eventText(u"104"), eventText(u"100"), eventText(u"024"),
                                           eventText(u"025"), eventText(u"101"), eventText(u"020"),
                                           eventText(u"105")}));
    const auto devices = f.readBack(f.workingDir.filePath(u"Devices.bin"_s));
    QCOMPARE(column(*devices, 3), QStringList({QString(), QString::number(kNow + 3600)}));
    QCOMPARE(column(*devices, 4), QStringList({QString(), QString::number(kNow + 3600)}));

    Settings reread;
    SettingsFile(f.programFile(u"varnel.ini"_s), f.clock).ReadParams(reread);
    // The finished test's start becomes the stored last test, and its three-day successor the
    // stored next.
    QCOMPARE(reread.lastAlarm, kNow + 3600);
    QCOMPARE(reread.nextAlarm, kNow + 3600 + 259200);
    QCOMPARE(reread.comNumber, quint16(1));
}

void TestConsole::dueTestPostponedWhilePortClosed()
{
    ConsoleFixture f;
    // No [Port] section, so the port number is 0 and the link stays closed.
    f.writeSettings("[Settings]\r\nLastAlarm=" + QByteArray::number(kNow - 259000) +
                    "\r\nNextAlarm=" + QByteArray::number(kNow + 10) + "\r\n");
    f.create();
    f.console->start();
    f.clock.set(kNow + 11);
    f.console->systemTick().SystemTimerTimer();
    // One second past due with the port closed: the test is pushed 90 s on from now, which the
    // countdown shows as 0:01:30.
    QCOMPARE(f.console->settings().nextAlarm, kNow + 11 + 90);
    QCOMPARE(f.presenter->view().countdown, u"Време до тест : 0:01:30"_s);
    QVERIFY(!f.console->periodicTest().PeriodicTestStarted());
    QVERIFY(f.presenter->view().comPaneBlinking);
    QCOMPARE(f.presenter->view().statusPane, u"Неинициализиран"_s);
    QCOMPARE(f.presenter->view().gsmStatus, u"Статус : GSM модул не е готов!"_s);
    // One tick so far.
    QCOMPARE(f.console->systemTick().SecondsCounter(), qint64(1));
}

void TestConsole::logSavedSoonAfterEachEntry()
{
    ConsoleFixture f;
    f.create();
    f.console->start();
    const QString path = f.programFile(u"Log.dbt"_s);
    f.console->eventLog().AddToLog(u"104");
    f.console->eventLog().AddToLog(u"105");
    // Each entry is on disk at once, in the journal; the next start would read it back.
    const auto nextStart = [&f] {
        OperatorChannel reports;
        auto log = std::make_unique<EventLog>(f.clock, f.programDir.path(), reports);
        log->LoadLog();
        return column(log->table(), 2);
    };
    QCOMPARE(nextStart(), QStringList({eventText(u"104"), eventText(u"105")}));

    // Past the save delay the whole log has not been rewritten for two entries...
    QTest::qWait(200);
    QVERIFY(!QFile::exists(path));
    // ...but it is once the journal reaches its bound.
    for (int i = 0; i < EventJournal::kRewriteEntries; ++i)
        f.console->eventLog().AddToLog(u"104");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 2000);
    // The table counts its header row: kRewriteEntries + 2 entries + 1.
    QCOMPARE(f.readBack(path)->rows(), EventJournal::kRewriteEntries + 3);
    QCOMPARE(nextStart().size(), EventJournal::kRewriteEntries + 2);
    QVERIFY(f.errors.isEmpty());
}

void TestConsole::firstBackupSoonAfterStartThenDaily()
{
    ConsoleFixture f;
    f.writeClients({{u"Първи"_s, u"0888000001"_s}});
    Console::Intervals intervals = ConsoleFixture::fastIntervals();
    // The first backup comes 50 ms after start rather than an hour.
    intervals.firstBackupMs = 50;
    f.create(intervals);
    f.console->start();
    const QString archive = QDir(f.programDir.path())
                                .filePath(u"Archive/"_s + UnixTime::archiveStamp(kNow) + u".zip"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(archive), 2000);
    // After the first backup the schedule repeats every 86400000 ms, one day.
    QCOMPARE(f.console->backupSchedule().interval(), 86400000);
    QVERIFY(f.console->backupSchedule().isActive());
}

void TestConsole::failedBackupReportsThroughTheErrorChannel_data()
{
    QTest::addColumn<bool>("button");
    QTest::newRow("start-up backup") << false;
    QTest::newRow("Backup button") << true;
}

void TestConsole::failedBackupReportsThroughTheErrorChannel()
{
    QFETCH(bool, button);
    ConsoleFixture f;
    f.writeClients({{u"Първи"_s, u"0888000001"_s}});
    // A file where the archive folder should be: the worker cannot write the archive.
    QFile blocker(f.programFile(u"Archive"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Console::Intervals intervals = ConsoleFixture::fastIntervals();
    // With the button, the start-up backup is an hour away, so only the press can produce the
    // error.
    intervals.firstBackupMs = button ? 3600000 : 50;
    f.create(intervals);
    f.console->start();
    if (button)
        f.console->commands().backUpNow();

    // Exactly one message, naming the archive folder.
    QTRY_COMPARE_WITH_TIMEOUT(f.errors.size(), 1, 5000);
    QVERIFY2(f.errors.first().contains(u"Archive"_s), qPrintable(f.errors.first()));
    // The blocking file is left in place, not replaced by a folder.
    QVERIFY(QFileInfo(f.programFile(u"Archive"_s)).isFile());
}

void TestConsole::backupButtonArchivesTheWholeLog()
{
    ConsoleFixture f;
    f.writeClients({{u"Първи"_s, u"0888000001"_s}});
    f.create();
    f.console->start();
    // Journaled entries that "Log.dbt" does not hold yet.
    f.console->eventLog().AddToLog(u"104");
    f.console->eventLog().AddToLog(u"020", u"Първи"_s);
    // Taken before the press: the archive must hold the log as it stood then.
    const QStringList logged = column(f.console->eventLog().table(), 2);
    f.console->commands().backUpNow();
    // Recorded after the press: not in its archive.
    f.console->eventLog().AddToLog(u"021", u"Първи"_s);

    const QString archive = QDir(f.programDir.path())
                                .filePath(u"Archive/"_s + UnixTime::archiveStamp(kNow) + u".zip"_s);
    QTRY_VERIFY(QFile::exists(archive));
    const ZipArchive zip(archive, ZipArchive::Mode::ReadOnly);
    const QStringList names = zip.entryNames();
    // The zip holds two entries in this order, so index 1 in the read below is the log.
    QCOMPARE(names, (QStringList{u"clients.dbt"_s, u"Log.dbt"_s}));
    QByteArray logBytes;
    QVERIFY(zip.read(1, [&](QByteArrayView chunk) {
        logBytes += chunk;
        return true;
    }));
    Table archived(1);
    GridTableFile::fromBytes(archived, logBytes);
    // The 021 entry added after the press is not in the archive.
    QCOMPARE(column(archived, 2), logged);
    QCOMPARE(logged.last(), eventText(u"020"));
    QVERIFY(f.errors.isEmpty());
}

void TestConsole::exitWaitsForTheArchiveUnderWay()
{
    ConsoleFixture f;
    f.writeClients({{u"Първи"_s, u"0888000001"_s}});
    f.create();
    f.console->start();
    // An archive of the same minute that the backup must read first: a pipe that gives it
    // something only a while after the exit has begun.
    QVERIFY(QDir(f.programDir.path()).mkpath(u"Archive"_s));
    const QString archive = QDir(f.programDir.path())
                                .filePath(u"Archive/"_s + UnixTime::archiveStamp(kNow) + u".zip"_s);
    // A named pipe at the archive's path: opening it for reading blocks until a writer opens it,
    // which here happens 300 ms later.
    QCOMPARE(::mkfifo(QFile::encodeName(archive).constData(), 0600), 0);
    f.console->commands().backUpNow();
    std::atomic<bool> released = false;
    std::thread releaser([&] {
        QThread::msleep(300);
        released = true;
        QFile pipe(archive);
        if (pipe.open(QIODevice::WriteOnly))
            pipe.write("not a zip");
    });

    // shutDown must wait for the backup blocked on the pipe, so released is already true when it
    // returns.
    f.console->shutDown();
    const bool releasedBeforeExitEnded = released;
    releaser.join();
    QVERIFY(releasedBeforeExitEnded);
    // The backup ran to its end, and its failure still reaches the operator.
    QTRY_COMPARE(f.errors.size(), 1);
    // The pipe's content is not a zip, and the resulting message names the archive.
    QVERIFY2(f.errors.first().contains(archive), qPrintable(f.errors.first()));
}

void TestConsole::restoreOfReorderedClientsKeepsMarksWithTheirPhones()
{
    ConsoleFixture f;
    f.writeClients({{u"Първи"_s, u"0888000001"_s}, {u"Втори"_s, u"0888000002"_s}});
    f.create();
    f.console->start();
    Table &devices = f.console->deviceTables().devices();
    // A mark in column 4 of the first client's row, for 0888000001.
    devices.setCell(4, 1, u"1710230000"_s);

    // An archive whose client list has the two clients the other way round.
    Table reordered(3);
    reordered.setRows(3);
    reordered.setCell(1, 1, u"Втори"_s);
    reordered.setCell(2, 1, u"0888000002"_s);
    reordered.setCell(1, 2, u"Първи"_s);
    reordered.setCell(2, 2, u"0888000001"_s);
    GridTableFile::save(reordered, f.programFile(u"clients.dbt"_s));
    const Backup::Snapshot snapshot = f.console->backup().takeSnapshot();
    // Written at once, in this thread, so the archive exists before the restore.
    Backup::write(snapshot);
    const QString archive = QFileInfo(snapshot.archive).fileName();

    // restore takes the archive's file name and lists what it brought back, among them
    // clients.dbt.
    QCOMPARE(f.console->backup().restore(archive).contains(u"clients.dbt"_s), true);

    // The device rows follow the restored client order, and the mark moves with 0888000001 to row
    // 2.
    QCOMPARE(column(devices, 2), (QStringList{u"0888000002"_s, u"0888000001"_s}));
    QCOMPARE(column(devices, 4), (QStringList{QString(), u"1710230000"_s}));
    const QString devicesFile = f.workingDir.filePath(u"Devices.bin"_s);
    const auto saved = ConsoleFixture::readBack(devicesFile);
    // The reordered table is saved to disk too.
    QCOMPARE(column(*saved, 4), (QStringList{QString(), u"1710230000"_s}));
    QVERIFY(f.errors.isEmpty());
}

void TestConsole::startsWithoutFilesAndReportsDamagedLog()
{
    ConsoleFixture f;
    QFile damaged(f.programFile(u"Log.dbt"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a table");
    damaged.close();
    f.create();
    f.console->start();
    const QStringList aside = QDir(f.programDir.path()).entryList({u"Log.dbt.damaged-*"_s});
    // The damaged log is kept aside under a name beginning "Log.dbt.damaged-".
    QCOMPARE(aside.size(), 1);
    // The message names the file and where its copy is, in the language in force.
    QCOMPARE(f.errors, QStringList({u"Невалиден формат на файла\n„"_s + damaged.fileName() +
                                    u"“ не може да бъде зареден; запазен е като „"_s +
                                    f.programFile(aside[0]) + u"“."_s}));
    // Start-up went on: the tables are empty, the log is ready for entries.
    QCOMPARE(f.console->eventLog().table().rows(), 2);
    // With no client table either, the device table is empty as well.
    QCOMPARE(f.console->deviceTables().devices().rows(), 2);
}

void TestConsole::damagedDeviceTableIsRebuiltFromClients()
{
    ConsoleFixture f;
    f.writeSettings("[Port]\r\nCOM=1\r\n");
    f.writeClients({{u"Първи"_s, u"0888000001"_s}, {u"Втори"_s, u"0888000002"_s}});
    const QString devicesFile = f.workingDir.filePath(u"Devices.bin"_s);
    QFile damaged(devicesFile);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a table");
    damaged.close();
    QVERIFY(f.startSimulator({}));
    f.create();
    f.console->start();
    // A single message, naming the damaged device file.
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors[0].contains(devicesFile), qPrintable(f.errors[0]));

    // Supervision goes on: the table is the clients' again, on disk too, with no marks.
    QCOMPARE(column(f.console->deviceTables().devices(), 2),
             QStringList({u"0888000001"_s, u"0888000002"_s}));
    // The rebuilt table is written on the file's worker.
    f.console->deviceTables().waitForSaves();
    QCOMPARE(column(*f.readBack(devicesFile), 1), QStringList({u"Първи"_s, u"Втори"_s}));
    QCOMPARE(column(*f.readBack(devicesFile), 4), QStringList({QString(), QString()}));
    QTRY_COMPARE_WITH_TIMEOUT(f.console->modemState().GSMStatus(), quint8(1), 5000);
    f.simulator.write("sms +359888000002 020\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.console->battProblems().BatteryProblemsCount(), 1, 5000);
    const Table &log = f.console->eventLog().table();
    // The SMS from the second phone is logged under its client's name, so the rebuilt table maps
    // phones to clients.
    QCOMPARE(log.cell(1, log.rows() - 1), u"Втори"_s);
    QCOMPARE(log.cell(2, log.rows() - 1), eventText(u"020"));
}

void TestConsole::shutdownDuringTestLeavesItDue()
{
    ConsoleFixture f;
    f.writeSettings("[Port]\r\nCOM=1\r\n[Settings]\r\nSupervision=0\r\nLastAlarm=" +
                    QByteArray::number(kNow - 200000) +
                    "\r\nNextAlarm=" + QByteArray::number(kNow + 3600) + "\r\n");
    f.writeClients({{u"Първи"_s, u"0888000001"_s}, {u"Втори"_s, u"0888000002"_s}});
    QVERIFY(f.startSimulator({u"0888000001=fail"_s, u"0888000002=silent"_s}));
    Console::Intervals intervals = ConsoleFixture::fastIntervals();
    // A minute's wait keeps the silent second call open when shutDown comes.
    intervals.callWaitMs = 60000;
    f.create(intervals);
    f.console->start();
    QTRY_COMPARE_WITH_TIMEOUT(f.console->modemState().GSMStatus(), quint8(1), 5000);
    f.clock.set(kNow + 3600);
    f.console->systemTick().SystemTimerTimer();
    QVERIFY(f.console->periodicTest().PeriodicTestStarted());
    // The first lamp has failed; the second call is still waiting for its answer.
    const Table &log = f.console->eventLog().table();
    QTRY_COMPARE_WITH_TIMEOUT(log.cell(2, log.rows() - 1), eventText(u"025"), 5000);

    QSignalSpy finished(&f.console->periodicTest(), &PeriodicTest::finished);
    f.console->shutDown();
    // Shutting down ends the running test, with finished emitted once.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!f.console->periodicTest().PeriodicTestStarted());
    const auto devices = f.readBack(f.workingDir.filePath(u"Devices.bin"_s));
    // Only the first client, whose answer came before the shutdown, carries the test time in
    // column 3.
    QCOMPARE(column(*devices, 3), QStringList({QString::number(kNow + 3600), QString()}));
    const auto savedLog = f.readBack(f.programFile(u"Log.dbt"_s));
    // mid(1) skips the first entry.
    QCOMPARE(column(*savedLog, 2).mid(1), QStringList({eventText(u"100"), eventText(u"025"),
                                                       eventText(u"110"), eventText(u"105")}));
    Settings reread;
    SettingsFile(f.programFile(u"varnel.ini"_s), f.clock).ReadParams(reread);
    // The unfinished test does not count: last and next keep their written values, so the file
    // still shows it due.
    QCOMPARE(reread.lastAlarm, kNow - 200000);
    QCOMPARE(reread.nextAlarm, kNow + 3600);

    // The next start finds the test due and runs it.
    f.console.reset();
    f.clock.set(kNow + 7200);
    f.create(intervals);
    f.console->start();
    // At the next start the test is an hour overdue, so it is set kStartDelay seconds from now, as
    // a missed test is.
    QCOMPARE(f.console->settings().nextAlarm, kNow + 7200 + SettingsFile::kStartDelay);
    QTRY_COMPARE_WITH_TIMEOUT(f.console->modemState().GSMStatus(), quint8(1), 5000);
    f.clock.set(kNow + 7200 + SettingsFile::kStartDelay);
    f.console->systemTick().SystemTimerTimer();
    QVERIFY(f.console->periodicTest().PeriodicTestStarted());
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u';')));
}

void TestConsole::clockThatWasAheadCannotPushTheTestAway()
{
    // A test runs while the clock is five years ahead.
    constexpr qint64 kAhead = kNow + 1826 * 86400;
    ConsoleFixture f;
    f.clock.set(kAhead);
    f.writeSettings("[Port]\r\nCOM=1\r\n[Settings]\r\nSupervision=0\r\nLastAlarm=" +
                    QByteArray::number(kAhead - 200000) +
                    "\r\nNextAlarm=" + QByteArray::number(kAhead + 3600) + "\r\n");
    f.writeClients({{u"Първи"_s, u"0888000001"_s}});
    QVERIFY(f.startSimulator({u"0888000001=ok"_s}));
    f.create();
    f.console->start();
    QTRY_COMPARE_WITH_TIMEOUT(f.console->modemState().GSMStatus(), quint8(1), 5000);
    f.clock.set(kAhead + 3600);
    QSignalSpy finished(&f.console->periodicTest(), &PeriodicTest::finished);
    f.console->systemTick().SystemTimerTimer();
    QVERIFY(finished.wait(20000));
    f.console->shutDown();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u';')));

    // Back on the right clock, the test is at most three days away, and the operator is told
    // once.
    f.console.reset();
    f.clock.set(kNow);
    f.create();
    f.console->start();
    // The stored times lie in the clock's future, so start-up replaces them with first-start
    // times: next after kStartDelay, last kTestPeriod back.
    QCOMPARE(f.console->settings().nextAlarm, kNow + SettingsFile::kStartDelay);
    QCOMPARE(f.console->settings().lastAlarm, kNow - SettingsFile::kTestPeriod);
    for (int tick = 0; tick < 3; ++tick) {
        f.clock.advance(1);
        f.console->systemTick().SystemTimerTimer();
    }
    // kStartDelay of 100 s, less the three seconds ticked, leaves 97, shown as 0:01:37.
    QCOMPARE(f.presenter->view().countdown, u"Време до тест : 0:01:37"_s);
    QCOMPARE(f.errors, QStringList({u"Часовникът на компютъра е грешен или е бил грешен: "
                                    u"периодичният тест е насрочен отново."_s}));
    f.console->shutDown();
    // Shutting down adds no second message.
    QCOMPARE(f.errors.size(), 1);
    QFile portLog(f.workingDir.filePath(u"APRO.LOG"_s));
    QVERIFY(portLog.open(QIODevice::ReadOnly));
    const QByteArray logged = portLog.readAll();
    // The port log records the wrong clock with the time of the last test in long form.
    QVERIFY2(
        logged.contains("clock error: last test " + UnixTime::longFormat(kAhead + 3600).toUtf8()),
        logged.constData());

    // The times written are right: a third start finds nothing wrong, and keeps the test no
    // more than three days after the last one, as always.
    f.console.reset();
    f.errors.clear();
    f.clock.advance(10);
    f.create();
    f.console->start();
    QCOMPARE(f.console->settings().lastAlarm, kNow - SettingsFile::kTestPeriod);
    // kNow equals the stored last plus kTestPeriod, so next is no more than one period after last.
    QCOMPARE(f.console->settings().nextAlarm, kNow);
    QCOMPARE(f.errors, QStringList());
}

void TestConsole::clockCorrectedWhileRunningBringsTheTestBack()
{
    // A test runs while the clock is five years ahead; the clock is put right under the running
    // console.
    constexpr qint64 kAhead = kNow + 1826 * 86400;
    ConsoleFixture f;
    f.clock.set(kAhead);
    f.writeSettings("[Port]\r\nCOM=1\r\n[Settings]\r\nSupervision=0\r\nLastAlarm=" +
                    QByteArray::number(kAhead - 200000) +
                    "\r\nNextAlarm=" + QByteArray::number(kAhead + 3600) + "\r\n");
    f.writeClients({{u"Първи"_s, u"0888000001"_s}});
    // The same phone answers twice, once for each test run.
    QVERIFY(f.startSimulator({u"0888000001=ok"_s, u"0888000001=ok"_s}));
    f.create();
    f.console->start();
    QTRY_COMPARE_WITH_TIMEOUT(f.console->modemState().GSMStatus(), quint8(1), 5000);
    f.clock.set(kAhead + 3600);
    QSignalSpy finished(&f.console->periodicTest(), &PeriodicTest::finished);
    f.console->systemTick().SystemTimerTimer();
    QVERIFY(finished.wait(20000));
    // The test ran in the clock's future, so next lies past kAhead.
    QVERIFY(f.console->settings().nextAlarm > kAhead);

    f.clock.set(kNow);
    f.console->systemTick().SystemTimerTimer();
    // One tick after the clock is set back finds the schedule wrong and sets next kStartDelay from
    // now, in memory and in varnel.ini at once.
    QCOMPARE(f.console->settings().nextAlarm, kNow + SettingsFile::kStartDelay);
    QCOMPARE(IniFile(f.programFile(u"varnel.ini"_s)).readInteger(u"Settings", u"NextAlarm", 0),
             kNow + SettingsFile::kStartDelay);
    // One tick per second up to the new next; the test starts on the last one.
    for (int tick = 1; tick <= int(SettingsFile::kStartDelay); ++tick) {
        f.clock.set(kNow + tick);
        f.console->systemTick().SystemTimerTimer();
    }
    QVERIFY(f.console->periodicTest().PeriodicTestStarted());
    QVERIFY(finished.wait(20000));
    // The test started kStartDelay after the correction, and that becomes the stored last test.
    QCOMPARE(f.console->settings().lastAlarm, kNow + SettingsFile::kStartDelay);
    QCOMPARE(f.errors, QStringList({u"Часовникът на компютъра е грешен или е бил грешен: "
                                    u"периодичният тест е насрочен отново."_s}));
    f.console->shutDown();
    QFile portLog(f.workingDir.filePath(u"APRO.LOG"_s));
    QVERIFY(portLog.open(QIODevice::ReadOnly));
    const QByteArray logged = portLog.readAll();
    // The wrong clock is logged once, not on every tick that follows.
    QCOMPARE(logged.count("clock error while running: last test "), 1);
}

void TestConsole::closeBeforeStartUpWritesNothing()
{
    ConsoleFixture f;
    f.create();
    f.console->shutDown();
    f.console.reset();
    // Closed before start: no settings, log or other file appears in the program folder.
    QCOMPARE(QDir(f.programDir.path()).entryList(QDir::Files), QStringList());
}

void TestConsole::settingsConfirmedReachTheirOwners()
{
    ConsoleFixture f;
    f.create();
    f.console->start();
    QSignalSpy windowAsked(&f.console->commands(), &ConsoleCommands::settingsDialogRequested);
    f.console->commands().openSettings();
    QCOMPARE(windowAsked.count(), 1);

    // What the operator chose in the window, and its OK.
    Settings &settings = f.console->settings();
    settings.supervision = false;
    // 20.9 s becomes an interval of 20000 ms: the fraction is dropped.
    settings.setSupervisionTime(20.9);
    settings.setPortText(u"USB Serial (COM13)"_s);
    // apply takes 13 from the shown text; settingsAccepted then saves it and reopens the port.
    f.console->settingsPanel().apply();
    f.console->commands().settingsAccepted();
    f.presenter->showPortChosen();

    // Supervision was switched off, so its timer is not running, though its interval was updated.
    QVERIFY(!f.console->supervision().isActive());
    QCOMPARE(f.console->supervision().interval(), 20000);
    QCOMPARE(f.presenter->view().comPane, u"COM13|Baud:115200"_s);
    Settings saved;
    SettingsFile(f.programFile(u"varnel.ini"_s), f.clock).ReadParams(saved);
    QCOMPARE(saved.comNumber, quint16(13));
    QVERIFY(f.errors.isEmpty());

    // After the exit steps the window's commands do nothing.
    f.console->shutDown();
    f.console->commands().backUpNow();
    // After shutDown, backUpNow makes no archive.
    QVERIFY(!QDir(f.programFile(u"Archive"_s)).exists() ||
            QDir(f.programFile(u"Archive"_s)).isEmpty());
}

void TestConsole::removedClientIsRecorded()
{
    ConsoleFixture f;
    f.writeClients(
        {{u"Офис „Лозенец“ - стълбище Б"_s, u"0888000001"_s}, {u"Втори"_s, u"0888000002"_s}});
    f.create();
    f.console->start();
    // Row 1 is the first client; after its removal the second moves up to row 1.
    f.console->clientTables().clientTable().setCurrentRow(1);
    f.console->commands().removeCurrentClient();
    f.console->clientTables().clientTable().setCurrentRow(1);
    f.console->commands().removeCurrentClient();
    // The blank only row left: nothing leaves supervision, nothing is recorded.
    f.console->commands().removeCurrentClient();

    const Table &log = f.console->eventLog().table();
    QStringList removed;
    for (int row = 1; row < log.rows(); ++row) {
        if (log.cell(2, row) == eventText(u"029"))
            removed << log.cell(1, row);
    }
    // Each removal is logged with the client's full name, quotes and dash kept.
    QCOMPARE(removed, QStringList({u"Офис „Лозенец“ - стълбище Б"_s, u"Втори"_s}));
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u';')));
}

void TestConsole::lookingAtTheSettingsKeepsSupervising()
{
    ConsoleFixture f;
    f.writeSettings("[Port]\r\nCOM=1\r\n[Settings]\r\nSupervision=0\r\n");
    QVERIFY(f.startSimulator({}));
    f.create();
    f.console->start();
    QVERIFY2(f.console->link().isOpen(), qPrintable(f.errors.join(u';')));

    f.console->commands().openSettings();
    // Opening the settings closes the link.
    QVERIFY(!f.console->link().isOpen());
    // While the window is open the status bar does not claim readiness.
    f.console->systemTick().SystemTimerTimer();
    QCOMPARE(f.presenter->view().statusPane, u"Няма връзка с модема!"_s);

    // Cancel, with a port chosen in the window but not confirmed: the port it had comes back.
    f.console->settings().setPortText(u"Serial (COM7)"_s);
    f.console->commands().settingsCancelled();
    QVERIFY(f.console->link().isOpen());
    f.console->systemTick().SystemTimerTimer();
    // After the cancel the port is open again and the tick shows readiness.
    QCOMPARE(f.presenter->view().statusPane, u"Готовност"_s);
    QCOMPARE(f.presenter->view().comPane, u"COM1|Baud:115200"_s);

    // Closed by the operator first, the port stays closed after a look at the settings.
    f.console->commands().toggleConnection();
    // The operator's own toggle closes the port.
    QVERIFY(!f.console->link().isOpen());
    f.console->commands().openSettings();
    f.console->commands().settingsCancelled();
    QVERIFY(!f.console->link().isOpen());
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u';')));

    const Table &log = f.console->eventLog().table();
    QStringList links;
    for (int row = 1; row < log.rows(); ++row)
        links << log.cell(2, row);
    // Four entries for the four times the link changed state; the second look at the settings,
    // with the port already closed, adds none.
    QCOMPARE(links, QStringList({eventText(u"104"), eventText(u"105"), eventText(u"104"),
                                 eventText(u"105")}));
}

void TestConsole::operatorStopsTheTest()
{
    ConsoleFixture f;
    f.writeSettings("[Port]\r\nCOM=1\r\n[Settings]\r\nSupervision=0\r\nLastAlarm=" +
                    QByteArray::number(kNow - 200000) +
                    "\r\nNextAlarm=" + QByteArray::number(kNow + 3600) + "\r\n");
    f.writeClients({{u"Първи"_s, u"0888000001"_s}, {u"Втори"_s, u"0888000002"_s}});
    QVERIFY(f.startSimulator({u"0888000001=silent"_s, u"0888000002=ok"_s}));
    Console::Intervals intervals = ConsoleFixture::fastIntervals();
    intervals.callWaitMs = 60000;
    f.create(intervals);
    f.console->start();
    QTRY_COMPARE_WITH_TIMEOUT(f.console->modemState().GSMStatus(), quint8(1), 5000);
    QSignalSpy progressed(&f.console->periodicTest(), &PeriodicTest::progressed);
    QVERIFY(f.console->commands().startTest());
    QCOMPARE(progressed.count(), 1);
    // The progress report carries the call wait in force, 60000 ms.
    QCOMPARE(progressed.at(0).at(0).value<TestProgress>().callWaitMs, 60000);

    // Thirty seconds into the test, with the first call still waiting.
    f.clock.advance(30);
    f.console->commands().stopTest();
    QVERIFY(!f.console->periodicTest().PeriodicTestStarted());
    QCOMPARE(f.console->settings().lastAlarm, kNow);
    // A stopped test counts as run: last is its start, kNow, and next is three days later.
    QCOMPARE(f.console->settings().nextAlarm, kNow + 259200);
    const Table &log = f.console->eventLog().table();
    QStringList events;
    for (int row = 1; row < log.rows(); ++row)
        events << log.cell(2, row);
    // mid(1) skips the first entry.
    QCOMPARE(events.mid(1), QStringList({eventText(u"100"), eventText(u"110"), eventText(u"101")}));

    // After the exit steps there is nothing left to stop.
    f.console->shutDown();
    // A stop after shutDown finds nothing to stop and reports nothing.
    f.console->commands().stopTest();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u';')));
}

void TestConsole::firstStartSaysWhereToChooseThePort()
{
    ConsoleFixture f;
    // The English language file is taken from the folder named by the VARNEL_BIN_DIR environment
    // variable.
    QVERIFY(QFile::copy(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/English.lng"_s,
                        f.programFile(u"English.lng"_s)));
    f.create();
    f.console->start();
    // No port chosen yet, so the hint is shown.
    QCOMPARE(f.presenter->view().hint, u"Изберете порт от Натсройки"_s);
    // Dates and numbers the windows format follow the language too, not the machine.
    QCOMPARE(QLocale().language(), QLocale::Bulgarian);
    f.console->commands().switchLanguage();
    QCOMPARE(f.presenter->view().hint, u"Choose a port in Settings"_s);
    QCOMPARE(QLocale().language(), QLocale::English);
    // Every text of the main window at once, without waiting for the next tick.
    const MainWindowView &view = f.presenter->view();
    for (const QString &text :
         {view.statusPane, view.playCaption, view.countdown, view.gsmStatus}) {
        QVERIFY(!text.isEmpty());
        QVERIFY2(std::none_of(text.cbegin(), text.cend(),
                              [](QChar c) { return c.script() == QChar::Script_Cyrillic; }),
                 qPrintable(text));
    }
    f.console->commands().switchLanguage();
    QCOMPARE(QLocale().language(), QLocale::Bulgarian);

    // The port chosen is there: no hint.
    QVERIFY(f.startSimulator({}));
    f.console->commands().openSettings();
    f.console->settings().setPortText(u"Simulator (COM1)"_s);
    f.console->settingsPanel().apply();
    f.console->commands().settingsAccepted();
    f.presenter->showPortChosen();
    // OK opens the link on the chosen port, and the hint is cleared.
    QVERIFY(f.console->link().isOpen());
    QCOMPARE(f.presenter->view().hint, QString());

    // A port chosen that is not there says so again.
    f.console->commands().openSettings();
    // COM250 is not there, so the link cannot open and the hint comes back.
    f.console->settings().setPortText(u"Serial (COM250)"_s);
    f.console->settingsPanel().apply();
    f.console->commands().settingsAccepted();
    f.presenter->showPortChosen();
    QCOMPARE(f.presenter->view().hint, u"Изберете порт от Натсройки"_s);
}

void TestConsole::alertsGoOutThroughTheConsole()
{
    SmtpServer server({});
    QVERIFY2(server.start(), qPrintable(server.error()));
    ConsoleFixture f;
    // Alerts go to the local test server; the site name from [Site] appears in the subject.
    f.writeSettings("[Alerts]\r\nEnabled=1\r\nSmtpHost=127.0.0.1\r\nSmtpPort=" +
                    QByteArray::number(server.port()) +
                    "\r\nSecurity=none\r\nFrom=varnel@example.org\r\nTo=maint@example.org\r\n"
                    "[Site]\r\nName=Site A\r\n");
    // A damaged client table gives the start-up error that becomes the alert.
    QFile damaged(f.programFile(u"clients.dbt"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a table");
    damaged.close();
    f.create();
    f.console->start();

    // The damaged table's message, as the error box shows it, is an alert of its own.
    QVERIFY(!f.errors.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 20000);
    const QJsonObject mail = server.messages().first();
    QCOMPARE(mail.value(u"subject"_s).toString(), u"[Varnel] Site A: Грешка в конзолата"_s);
    // On one line of the body: the message's line breaks become blanks.
    QString message = f.errors.first();
    message.replace(u'\n', u' ').replace(u'\r', u' ');
    QVERIFY2(mail.value(u"body"_s).toString().contains(message),
             qPrintable(mail.value(u"body"_s).toString() + u" / "_s + f.errors.first()));
    QCOMPARE(f.console->commands().alertSettings().host, u"127.0.0.1"_s);

    // "Send test message" answers in the operator's words.
    QSignalSpy answered(&f.console->commands(), &ConsoleCommands::alertTestAnswered);
    f.console->commands().sendTestAlert(f.console->commands().alertSettings(), std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
    QVERIFY2(answered.first().first().toString().startsWith(
                 u"Пощенският сървър прие съобщението: 250"_s),
             qPrintable(answered.first().first().toString()));
    // The test message is the second one the server received.
    QCOMPARE(server.messages().size(), 2);
}

void TestConsole::personalDataIsForItsOwnerOnly()
{
    // The usual umask, and a table an older version left readable by all.
    const mode_t umaskBefore = ::umask(022);
    // A failed stat gives 01000, a value no permission mask can equal, so a missing file fails the
    // check.
    const auto modeOf = [](const QString &path) {
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777
                                                                       : mode_t(01000);
    };
    ConsoleFixture f;
    // Alerts on, to a server that is not there: they stay in the outbox.
    f.writeSettings("[Port]\r\nCOM=1\r\n[Settings]\r\nSupervision=0\r\n"
                    "[Alerts]\r\nEnabled=1\r\nSmtpHost=127.0.0.1\r\nSmtpPort=1\r\n"
                    "Security=none\r\nFrom=varnel@example.org\r\nTo=maint@example.org\r\n");
    f.writeClients({{u"Първи"_s, u"0888000001"_s}});
    QVERIFY(f.startSimulator({}));
    // The client table starts readable by group and others (0644); the console must leave it 0600.
    QVERIFY(QFile::setPermissions(f.programFile(u"clients.dbt"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther));
    f.create();
    f.console->start();
    QTRY_COMPARE_WITH_TIMEOUT(f.console->modemState().GSMStatus(), quint8(1), 5000);
    f.console->eventLog().AddToLog(u"020", u"Първи"_s);
    f.console->commands().backUpNow();
    const QString archive = QDir(f.programDir.path())
                                .filePath(u"Archive/"_s + UnixTime::archiveStamp(kNow) + u".zip"_s);
    QTRY_VERIFY(QFile::exists(archive));
    const QDir outbox(f.programFile(u"outbox"_s));
    QTRY_VERIFY(!outbox.entryList({u"*.alert"_s}, QDir::Files).isEmpty());
    // The client table is rewritten, so its mode is checked after a save.
    f.console->clientTables().SaveClients();
    f.console->shutDown();
    ::umask(umaskBefore);

    QStringList files = {f.programFile(u"clients.dbt"_s),
                         f.programFile(u"Log.dbt"_s),
                         f.programFile(u"Log.jnl"_s),
                         f.programFile(u"varnel.ini"_s),
                         f.workingDir.filePath(u"Devices.bin"_s),
                         f.workingDir.filePath(u"APRO.LOG"_s),
                         f.workingDir.filePath(u"trace.txt"_s),
                         archive};
    for (const QString &alert : outbox.entryList({u"*.alert"_s}, QDir::Files))
        files << outbox.filePath(alert);
    for (const QString &file : files)
        QVERIFY2(modeOf(file) == 0600,
                 qPrintable(file + u": "_s + QString::number(modeOf(file), 8)));
    for (const QString &folder : {outbox.path(), f.programFile(u"Archive"_s)})
        QVERIFY2(modeOf(folder) == 0700,
                 qPrintable(folder + u": "_s + QString::number(modeOf(folder), 8)));
}

QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"
