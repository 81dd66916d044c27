// The real console under a service manager: it reports to the manager's notification socket
// (ready, status, the watchdog's pings, stopping), and its Event log shows each start by the
// manager and each run that ended without its exit steps; installed read-only, it keeps its
// files in the user's data folder. The manager's end is a unix datagram socket of the test's
// own; each case runs the program in a folder of its own.
#include "common/OperatorChannel.h"
#include "common/SystemClock.h"
#include "common/Table.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"
#include "support/NotifySocket.h"
#include "support/SimulatedController.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A program folder with the program and its settings, by default for a port that maps to no
// device.
struct ProgramFolder
{
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    void create(quint16 comNumber = 200)
    {
        QVERIFY(
            QFile::copy(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/varnel"_s, path(u"varnel"_s)));
        SystemClock clock;
        Settings settings;
        settings.comNumber = comNumber;
        settings.backup = false;
        settings.lastAlarm = clock.now() - 3600;
        settings.nextAlarm = settings.lastAlarm + 259200;
        SettingsFile(path(u"varnel.ini"_s), clock).SaveParams(settings);
    }

    QStringList events() const
    {
        ManualClock clock(0);
        OperatorChannel reports;
        EventLog log(clock, dir.path(), reports);
        log.LoadLog();
        QStringList texts;
        for (int row = 1; row < log.table().rows(); ++row)
            texts << log.table().cell(2, row);
        return texts;
    }
};

void startConsole(QProcess &console, const ProgramFolder &folder,
                  const QList<std::pair<QString, QString>> &variables)
{
    console.setWorkingDirectory(folder.dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    for (const QString &name : {u"NOTIFY_SOCKET"_s, u"WATCHDOG_USEC"_s, u"WATCHDOG_PID"_s})
        env.remove(name);
    for (const auto &[name, value] : variables)
        env.insert(name, value);
    // A runtime folder of its own: a console that runs elsewhere on this machine (another
    // session's, another test's) is not the one a start hands over to.
    QDir(folder.dir.path()).mkdir(u"runtime"_s);
    QFile::setPermissions(folder.path(u"runtime"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(u"XDG_RUNTIME_DIR"_s, folder.path(u"runtime"_s));
    console.setProcessEnvironment(env);
    console.start(folder.path(u"varnel"_s), {});
    QVERIFY(console.waitForStarted(5000));
}

void stopConsole(QProcess &console)
{
    ::kill(pid_t(console.processId()), SIGTERM);
    QVERIFY2(console.waitForFinished(10000), "the console did not end");
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), 0);
}

} // namespace

class TestService : public QObject
{
    Q_OBJECT

private slots:
    void notifiesManager_data();
    void notifiesManager();
    void killedRunIsRecorded_data();
    void killedRunIsRecorded();
    void messagesGoToStandardError();
    void readOnlyProgramFolderUsesDataFolder_data();
    void readOnlyProgramFolderUsesDataFolder();
};

void TestService::notifiesManager_data()
{
    QTest::addColumn<QString>("watchdogUsec");
    QTest::addColumn<QString>("watchdogPid");
    QTest::addColumn<bool>("pings");

    QTest::newRow("watchdog of 4 s") << u"4000000"_s << QString() << true;
    QTest::newRow("no watchdog") << QString() << QString() << false;
    // The period is for process 1, not for the console.
    QTest::newRow("watchdog of another process") << u"4000000"_s << u"1"_s << false;
}

void TestService::notifiesManager()
{
    QFETCH(QString, watchdogUsec);
    QFETCH(QString, watchdogPid);
    QFETCH(bool, pings);

    ProgramFolder folder;
    folder.create();
    NotifySocket manager;
    QVERIFY(manager.bind(folder.path(u"notify"_s)));
    QList<std::pair<QString, QString>> variables{{u"NOTIFY_SOCKET"_s, folder.path(u"notify"_s)}};
    if (!watchdogUsec.isEmpty())
        variables.append({u"WATCHDOG_USEC"_s, watchdogUsec});
    if (!watchdogPid.isEmpty())
        variables.append({u"WATCHDOG_PID"_s, watchdogPid});

    QProcess console;
    startConsole(console, folder, variables);
    QTRY_VERIFY_WITH_TIMEOUT(manager.indexOf("READY=1") >= 0, 30000);
    const qsizetype ready = manager.indexOf("READY=1");
    // The status comes with it, and says where the console stands.
    QVERIFY2(ready + 1 < manager.notices().size(), manager.all().constData());
    const QByteArray status = manager.notices()[ready + 1].text;
    QVERIFY2(
        status.startsWith("STATUS=COM200 closed, GSM not ready, 0 with communication problems,"),
        status.constData());

    // Three half-periods and more.
    QTest::qWait(6500);
    const QList<qint64> pingTimes = manager.timesOf("WATCHDOG=1", ready);
    const qint64 stoppedAt = manager.now();
    stopConsole(console);
    QTRY_VERIFY_WITH_TIMEOUT(manager.indexOf("STOPPING=1") >= 0, 5000);

    if (pings) {
        QVERIFY2(pingTimes.size() >= 3, manager.all().constData());
        // Every half-period, with room for this process's own scheduling on a busy machine.
        QList<qint64> marks = pingTimes;
        marks.append(stoppedAt);
        for (qsizetype i = 1; i < marks.size(); ++i)
            QVERIFY2(marks[i] - marks[i - 1] <= 2500,
                     qPrintable(u"a gap of %1 ms"_s.arg(marks[i] - marks[i - 1])));
    } else {
        QVERIFY2(manager.timesOf("WATCHDOG=1").isEmpty(), manager.all().constData());
    }
    // Nothing after the exit steps began.
    QCOMPARE(manager.notices().last().text, QByteArray("STOPPING=1"));
    QCOMPARE(folder.events().count(u"Сървис стартиран"_s), 1);
    QVERIFY(!QFile::exists(folder.path(u"varnel.run"_s)));
}

void TestService::killedRunIsRecorded_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("recorded");

    QTest::newRow("SIGKILL") << int(SIGKILL) << true;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
}

void TestService::killedRunIsRecorded()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, recorded);

    ProgramFolder folder;
    folder.create();
    NotifySocket manager;
    QVERIFY(manager.bind(folder.path(u"notify"_s)));
    const QList<std::pair<QString, QString>> variables{
        {u"NOTIFY_SOCKET"_s, folder.path(u"notify"_s)}};

    QProcess first;
    startConsole(first, folder, variables);
    QTRY_VERIFY_WITH_TIMEOUT(manager.indexOf("READY=1") >= 0, 30000);
    ::kill(pid_t(first.processId()), signalNumber);
    QVERIFY2(first.waitForFinished(10000), "the console did not end");
    QCOMPARE(QFile::exists(folder.path(u"varnel.run"_s)), recorded);

    manager.clear();
    QProcess second;
    startConsole(second, folder, variables);
    QTRY_VERIFY_WITH_TIMEOUT(manager.indexOf("READY=1") >= 0, 30000);
    stopConsole(second);

    const QStringList events = folder.events();
    QCOMPARE(events.count(u"Сървис килнат"_s), recorded ? 1 : 0);
    // This start's own entries, the gap first.
    QCOMPARE(events.last(), u"Сървис стартиран"_s);
    if (recorded)
        QCOMPARE(events[events.size() - 2], u"Сървис килнат"_s);
}

void TestService::messagesGoToStandardError()
{
    ProgramFolder folder;
    folder.create(1);
    QFile clients(folder.path(u"clients.dbt"_s));
    QVERIFY(clients.open(QIODevice::WriteOnly));
    clients.write("not a table");
    clients.close();
    SimulatedController controller;
    QVERIFY(controller.start(folder.dir.path(), {}));
    NotifySocket manager;
    QVERIFY(manager.bind(folder.path(u"notify"_s)));

    QProcess console;
    startConsole(console, folder, {{u"NOTIFY_SOCKET"_s, folder.path(u"notify"_s)}});
    QTRY_VERIFY_WITH_TIMEOUT(manager.indexOf("READY=1") >= 0, 30000);
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += console.readAllStandardError()).contains("<6>varnel: COM1 connected\n"), 10000);
    // The controller goes away: the journal hears of it as a warning.
    controller.stop();
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += console.readAllStandardError()).contains("<4>varnel: COM1 lost"), 10000);
    stopConsole(console);
    said += console.readAllStandardError();

    // The operator's box about the damaged table, whole on one line.
    const QList<QByteArray> lines = said.split('\n');
    const auto damaged = std::find_if(lines.begin(), lines.end(), [](const QByteArray &line) {
        return line.startsWith("<3>varnel: ") && line.contains("clients.dbt.damaged-");
    });
    QVERIFY2(damaged != lines.end(), said.constData());
}

void TestService::readOnlyProgramFolderUsesDataFolder_data()
{
    // An earlier run in the data folder chose English, whose file came with the program.
    QTest::addColumn<bool>("earlierRun");
    QTest::newRow("first start") << false;
    QTest::newRow("English chosen before") << true;
}

void TestService::readOnlyProgramFolderUsesDataFolder()
{
    QFETCH(bool, earlierRun);

    // Laid out as installed under /usr, the programs' folder read-only, for root too, through a
    // read-only bind mount in a mount namespace of the console's own.
    QTemporaryDir prefix;
    const QDir root(prefix.path());
    QVERIFY(root.mkpath(u"bin"_s) && root.mkpath(u"share/varnel"_s));
    const QString binDir = qEnvironmentVariable("VARNEL_BIN_DIR");
    QVERIFY(QFile::copy(binDir + u"/varnel"_s, root.filePath(u"bin/varnel"_s)));
    QVERIFY(QFile::copy(binDir + u"/English.lng"_s, root.filePath(u"share/varnel/English.lng"_s)));
    QTemporaryDir home;
    const QDir data(home.filePath(u".local/share/varnel"_s));
    SystemClock clock;
    if (earlierRun) {
        QVERIFY(data.mkpath(u"."_s));
        Settings settings;
        settings.comNumber = 200;
        settings.backup = false;
        settings.language = true;
        settings.lastAlarm = clock.now() - 3600;
        settings.nextAlarm = settings.lastAlarm + 259200;
        SettingsFile(data.filePath(u"varnel.ini"_s), clock).SaveParams(settings);
    }
    NotifySocket manager;
    QVERIFY(manager.bind(home.filePath(u"notify"_s)));
    QVERIFY(QDir(home.path()).mkdir(u"runtime"_s));
    QFile::setPermissions(home.filePath(u"runtime"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess console;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, home.path());
    env.remove(u"XDG_DATA_HOME"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, home.filePath(u"runtime"_s));
    env.insert(u"NOTIFY_SOCKET"_s, home.filePath(u"notify"_s));
    console.setProcessEnvironment(env);
    // Started in its own folder, as the desktop entry does. The shell becomes the console
    // (exec), so its process id is the console's.
    console.start(u"unshare"_s,
                  {u"-m"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s,
                   u"mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 97\n"
                   u"cd \"$1\" && exec ./varnel"_s,
                   u"sh"_s, root.filePath(u"bin"_s)});
    QVERIFY(console.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        manager.indexOf("READY=1") >= 0 || console.state() == QProcess::NotRunning, 30000);
    if (console.state() == QProcess::NotRunning)
        QSKIP("no mount namespace with a read-only bind mount here");
    stopConsole(console);

    for (const QString &name : {u"varnel.ini"_s, u"varnel.lock"_s, u"trace.txt"_s, u"Log.dbt"_s})
        QVERIFY2(data.exists(name), qPrintable(name));
    QVERIFY(!data.exists(u"varnel.run"_s));
    QCOMPARE(QDir(root.filePath(u"bin"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"varnel"_s});
    const QByteArray said = console.readAllStandardError();
    const QByteArray told = "<6>varnel: the program's folder is not writable; files are kept in " +
                            QFile::encodeName(data.path());
    QVERIFY2(
        said.contains(earlierRun ? told + '\n' : told + " (new: nothing was copied into it)\n"),
        said.constData());
    // No error box came up: a read-only program folder is not a fault.
    QVERIFY2(!said.contains("<3>"), said.constData());
    // The language file was found where the package puts it, so English stayed chosen.
    Settings reread;
    SettingsFile(data.filePath(u"varnel.ini"_s), clock).ReadParams(reread);
    QCOMPARE(reread.language, earlierRun);
}

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
