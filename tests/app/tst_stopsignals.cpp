// The console ended by a signal (logout, kill, Ctrl+C) closes like its exit command, and ends:
// the Event log and the settings are on disk afterwards, and nothing that start-up could not
// read is written over. Each case runs the real program in a folder of its own.
#include "common/OperatorChannel.h"
#include "common/SystemClock.h"
#include "common/Table.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "storage/GridTableFile.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A program folder with the program, a full Event log and settings that start-up reads back
// unchanged: a port that maps to no device, backups off, a test due in nearly three days.
struct ProgramFolder
{
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    void create()
    {
        QVERIFY(
            QFile::copy(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/varnel"_s, path(u"varnel"_s)));
        Table log(3);
        log.setRows(1002);
        for (int row = 1; row < log.rows(); ++row) {
            log.setCell(0, row, u"12.03.2024 10:00"_s);
            log.setCell(2, row, u"Връзка с модема"_s);
        }
        GridTableFile::save(log, path(u"Log.dbt"_s));

        SystemClock clock;
        Settings settings;
        settings.comNumber = 200;
        settings.backup = false;
        settings.lastAlarm = clock.now() - 3600;
        settings.nextAlarm = settings.lastAlarm + 259200;
        SettingsFile(path(u"varnel.ini"_s), clock).SaveParams(settings);
    }
};

} // namespace

class TestStopSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalClosesLikeExit_data();
    void signalClosesLikeExit();
    void stopDuringTestLeavesItDue();

private:
    static void startConsole(QProcess &console, const ProgramFolder &folder);
};

void TestStopSignals::startConsole(QProcess &console, const ProgramFolder &folder)
{
    console.setWorkingDirectory(folder.dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    console.setProcessEnvironment(env);
    console.start(folder.path(u"varnel"_s), {});
    QVERIFY(console.waitForStarted(5000));
}

void TestStopSignals::signalClosesLikeExit_data()
{
    QTest::addColumn<int>("signalNumber");
    // What to spoil before the start, and the file whose appearance shows the error box is up.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("boxShownBy");

    QTest::newRow("clean start, SIGTERM") << int(SIGTERM) << QString() << u"trace.txt"_s;
    QTest::newRow("clean start, SIGINT") << int(SIGINT) << QString() << u"trace.txt"_s;
    QTest::newRow("clean start, SIGHUP") << int(SIGHUP) << QString() << u"trace.txt"_s;
    QTest::newRow("damaged clients.dbt")
        << int(SIGTERM) << u"clients.dbt"_s << u"clients.dbt.damaged-*"_s;
    QTest::newRow("damaged Devices.bin")
        << int(SIGHUP) << u"Devices.bin"_s << u"Devices.bin.damaged-*"_s;
    QTest::newRow("damaged Log.dbt") << int(SIGINT) << u"Log.dbt"_s << u"Log.dbt.damaged-*"_s;
    // Nothing on disk shows this box.
    QTest::newRow("trace file cannot be opened") << int(SIGTERM) << u"trace.txt/"_s << QString();
    QTest::newRow("huge language file") << int(SIGTERM) << u"Huge.lng"_s << u"trace.txt"_s;
}

void TestStopSignals::signalClosesLikeExit()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, fault);
    QFETCH(QString, boxShownBy);

    ProgramFolder folder;
    folder.create();
    if (fault.endsWith(u'/')) {
        QVERIFY(QDir(folder.dir.path()).mkdir(fault));
    } else if (fault.endsWith(u".lng"_s)) {
        QFile huge(folder.path(fault));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(17 * 1024 * 1024));
    } else if (!fault.isEmpty()) {
        writeFile(folder.path(fault), "not a table");
    }
    const QByteArray logBefore = contentOf(folder.path(u"Log.dbt"_s));
    const QByteArray settingsBefore = contentOf(folder.path(u"varnel.ini"_s));

    QProcess console;
    startConsole(console, folder);
    const QDir dir(folder.dir.path());
    if (boxShownBy.isEmpty()) {
        // Start-up and its box take well under this.
        QTest::qWait(1500);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!dir.entryList({boxShownBy}, QDir::Files).isEmpty(), 10000);
        QTest::qWait(300);
    }

    ::kill(pid_t(console.processId()), signalNumber);
    QVERIFY2(console.waitForFinished(5000), "the console did not end");
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), 0);
    // No entry was recorded (no port), so the log is as it was, damaged or not; the settings
    // were read and are written back as they were.
    QCOMPARE(contentOf(folder.path(u"Log.dbt"_s)), logBefore);
    QCOMPARE(contentOf(folder.path(u"varnel.ini"_s)), settingsBefore);
    if (boxShownBy.contains(u".damaged-"_s)) {
        const QStringList aside = dir.entryList({boxShownBy}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(contentOf(folder.path(aside[0])), QByteArray("not a table"));
    }
}

void TestStopSignals::stopDuringTestLeavesItDue()
{
    ProgramFolder folder;
    QVERIFY(QFile::copy(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/varnel"_s,
                        folder.path(u"varnel"_s)));
    Table devices(5);
    devices.setRows(3);
    for (int row = 1; row <= 2; ++row) {
        devices.setInt(0, row, row);
        devices.setCell(1, row, u"Лампа %1"_s.arg(row));
        devices.setCell(2, row, u"088800000%1"_s.arg(row));
    }
    GridTableFile::save(devices, folder.path(u"clients.dbt"_s));
    GridTableFile::save(devices, folder.path(u"Devices.bin"_s));
    // The test falls due a few seconds after the start.
    SystemClock clock;
    Settings settings;
    settings.comNumber = 1;
    settings.backup = false;
    settings.nextAlarm = clock.now() + 3;
    settings.lastAlarm = settings.nextAlarm - 259200;
    SettingsFile(folder.path(u"varnel.ini"_s), clock).SaveParams(settings);

    QVERIFY(QDir(folder.dir.path()).mkpath(u"ports"_s));
    QProcess simulator;
    simulator.start(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/varnel-modem-sim"_s,
                    {u"--link"_s, folder.path(u"ports/COM1"_s), u"--answer"_s, u"0888000001=fail"_s,
                     u"--answer"_s, u"0888000002=silent"_s});
    QVERIFY(simulator.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.path(u"ports/COM1"_s)), 5000);

    QProcess console;
    startConsole(console, folder);
    // The first lamp has been called and has failed; the second is being called.
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard += simulator.readAllStandardOutput()).contains("D0888000002"),
                             20000);
    QTest::qWait(300);
    ::kill(pid_t(console.processId()), SIGTERM);
    QVERIFY2(console.waitForFinished(5000), "the console did not end");
    QCOMPARE(console.exitCode(), 0);
    simulator.closeWriteChannel();
    simulator.terminate();
    simulator.waitForFinished(5000);

    ManualClock clockForLoad(0);
    OperatorChannel reports;
    EventLog log(clockForLoad, folder.dir.path(), reports);
    log.LoadLog();
    QStringList events;
    for (int row = 1; row < log.table().rows(); ++row)
        events << log.table().cell(2, row);
    QVERIFY2(events.contains(u"Тест прекъснат"_s), qPrintable(events.join(u';')));
    QVERIFY2(!events.contains(u"Периодичен тест завършен"_s), qPrintable(events.join(u';')));
    Table statuses(1);
    GridTableFile::load(statuses, folder.path(u"Devices.bin"_s));
    QVERIFY(!statuses.cell(3, 1).isEmpty());
    QVERIFY(statuses.cell(3, 2).isEmpty());
    // Still due: the next start runs the test.
    Settings reread;
    SettingsFile file(folder.path(u"varnel.ini"_s), clock);
    file.ReadParams(reread);
    QCOMPARE(file.found().nextAlarm, settings.nextAlarm);
    QCOMPARE(file.found().lastAlarm, settings.lastAlarm);
    QCOMPARE(file.found().schedule, SettingsFile::Schedule::Missed);
}

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"
