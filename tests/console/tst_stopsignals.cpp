// The console ended by a signal (logout, kill, Ctrl+C) closes like its exit command: the Event
// log and the settings are on disk afterwards.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestStopSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalClosesLikeExit_data();
    void signalClosesLikeExit();
};

void TestStopSignals::signalClosesLikeExit_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestStopSignals::signalClosesLikeExit()
{
    QFETCH(int, signalNumber);
    // A copy of the program in a folder of its own, which is then its program directory.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("varnel"));
    QVERIFY(QFile::copy(qEnvironmentVariable("VARNEL_BIN_DIR") + QStringLiteral("/varnel"),
                        program));
    QProcess console;
    console.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    console.setProcessEnvironment(env);
    console.start(program, {});
    QVERIFY(console.waitForStarted(5000));
    // The trace file appears at the first step of start-up.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("trace.txt"))), 10000);
    QTest::qWait(300);

    ::kill(pid_t(console.processId()), signalNumber);
    QVERIFY(console.waitForFinished(10000));
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), 0);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Log.dbt"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("varnel.ini"))));
}

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"
