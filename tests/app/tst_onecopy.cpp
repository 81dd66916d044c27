#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The real program, started twice by the same user.
class TestOneCopy : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOverAndEnds();
};

void TestOneCopy::secondStartHandsOverAndEnds()
{
    // A copy of the program in a folder of its own, which is then its program directory: the
    // running copy writes its settings and Event log there, never into the build's folder.
    QTemporaryDir programDir;
    const QString program = programDir.filePath(u"varnel"_s);
    QVERIFY(
        QFile::copy(QDir(qEnvironmentVariable("VARNEL_BIN_DIR")).filePath(u"varnel"_s), program));
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    QTemporaryDir runtime;
    QTemporaryDir firstWork;
    QTemporaryDir secondWork;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A private runtime directory keeps this user's real console out of the test.
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(firstWork.path());
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runtime.filePath(u"varnel.socket"_s)), 20000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(secondWork.path());
    second.start(program, {u"--anything"_s, u"Log.dbt"_s});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // It read and wrote nothing of its own before ending.
    QVERIFY(QDir(secondWork.path())
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished();
    }
}

QTEST_GUILESS_MAIN(TestOneCopy)
#include "tst_onecopy.moc"
