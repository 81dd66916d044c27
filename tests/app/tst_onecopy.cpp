#include "app/ProgramLock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A copy of the program in a folder of its own, which is then its program directory: the
// running copies write their settings and Event log there, never into the build's folder.
struct ProgramFolder
{
    QTemporaryDir dir;
    QString program = dir.filePath(u"varnel"_s);

    bool create()
    {
        return QFile::copy(QDir(qEnvironmentVariable("VARNEL_BIN_DIR")).filePath(u"varnel"_s),
                           program) &&
               QFileInfo(program).isExecutable();
    }

    // Every entry under the folder with its size, time and content: what a copy that touches
    // nothing leaves exactly as it was.
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> entries;
        QDirIterator it(dir.path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info = it.nextFileInfo();
            QString state = QString::number(info.size()) + u' ' +
                            QString::number(info.lastModified().toMSecsSinceEpoch());
            QFile file(info.filePath());
            if (info.isFile() && file.open(QIODevice::ReadOnly)) {
                state += u' ' + QString::fromLatin1(QCryptographicHash::hash(
                                                        file.readAll(), QCryptographicHash::Sha256)
                                                        .toHex());
            }
            entries.insert(QDir(dir.path()).relativeFilePath(info.filePath()), state);
        }
        return entries;
    }
};

// One run of the program; a runtime folder of its own keeps this user's real console out.
void start(QProcess &process, const ProgramFolder &folder, const QString &runtime,
           const QString &workingDir, const QStringList &arguments = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingDir);
    process.start(folder.program, arguments);
}

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGCONT);
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

bool isEmpty(const QString &path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot);
}

} // namespace

// The real program, started twice by the same user.
class TestOneCopy : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOverAndEnds();
    void secondStartOutOfReachEndsTouchingNothing_data();
    void secondStartOutOfReachEndsTouchingNothing();
    void copiesStartedTogetherLeaveOne_data();
    void copiesStartedTogetherLeaveOne();
};

void TestOneCopy::secondStartHandsOverAndEnds()
{
    ProgramFolder folder;
    QVERIFY(folder.create());
    QTemporaryDir runtime;
    QTemporaryDir firstWork;
    QTemporaryDir secondWork;

    QProcess first;
    start(first, folder, runtime.path(), firstWork.path());
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runtime.filePath(u"varnel.socket"_s)), 20000);

    QProcess second;
    start(second, folder, runtime.path(), secondWork.path(), {u"--anything"_s, u"Log.dbt"_s});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // It read and wrote nothing of its own before ending.
    QVERIFY(isEmpty(secondWork.path()));
    QCOMPARE(first.state(), QProcess::Running);
    end(first);
}

void TestOneCopy::secondStartOutOfReachEndsTouchingNothing_data()
{
    QTest::addColumn<bool>("lockFileDeleted");
    QTest::newRow("lock file in place") << false;
    // A cleanup script or a user tidying the folder while the first copy runs.
    QTest::newRow("lock file deleted") << true;
}

void TestOneCopy::secondStartOutOfReachEndsTouchingNothing()
{
    QFETCH(bool, lockFileDeleted);
    ProgramFolder folder;
    QVERIFY(folder.create());
    QTemporaryDir firstRuntime;
    QTemporaryDir firstWork;
    QProcess first;
    start(first, folder, firstRuntime.path(), firstWork.path());
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(firstRuntime.filePath(u"varnel.socket"_s)), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder.dir.filePath(u"varnel.ini"_s)), 20000);
    // Held still, the first copy changes nothing itself while the second runs, and keeps its
    // lock.
    QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
    if (lockFileDeleted)
        QVERIFY(QFile::remove(folder.dir.filePath(u"varnel.lock"_s)));
    const QMap<QString, QString> before = folder.snapshot();

    // As from cron, su or ssh: another runtime folder, so the first copy's socket is out of
    // reach.
    QTemporaryDir secondRuntime;
    QTemporaryDir secondWork;
    QProcess second;
    start(second, folder, secondRuntime.path(), secondWork.path());
    QVERIFY(second.waitForStarted());
    QVERIFY2(second.waitForFinished(5000), "the second copy did not end within 5 s");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), ProgramLock::kInUseExitCode);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    QVERIFY2(said.contains(u"another copy is running"_s) &&
                 said.contains(folder.dir.filePath(u"varnel.lock"_s)),
             qPrintable(said));
    QCOMPARE(folder.snapshot(), before);
    QVERIFY(isEmpty(secondWork.path()));

    QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
    QTest::qWait(500);
    QCOMPARE(first.state(), QProcess::Running);
    // It still takes hand-overs from its own session.
    QProcess third;
    start(third, folder, firstRuntime.path(), secondWork.path());
    QVERIFY(third.waitForFinished(15000));
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    end(first);
}

void TestOneCopy::copiesStartedTogetherLeaveOne_data()
{
    QTest::addColumn<bool>("sameRuntime");
    QTest::newRow("same session") << true;
    QTest::newRow("different sessions") << false;
}

void TestOneCopy::copiesStartedTogetherLeaveOne()
{
    QFETCH(bool, sameRuntime);
    ProgramFolder folder;
    QVERIFY(folder.create());
    for (int round = 0; round < 4; ++round) {
        const QString at = u"round "_s + QString::number(round);
        QTemporaryDir runtimeA;
        QTemporaryDir runtimeB;
        QTemporaryDir workA;
        QTemporaryDir workB;
        auto a = std::make_unique<QProcess>();
        auto b = std::make_unique<QProcess>();
        start(*a, folder, runtimeA.path(), workA.path());
        start(*b, folder, sameRuntime ? runtimeA.path() : runtimeB.path(), workB.path());
        QVERIFY(a->waitForStarted());
        QVERIFY(b->waitForStarted());

        // One of them ends by itself, handing over or saying why.
        QTRY_VERIFY2_WITH_TIMEOUT(a->state() == QProcess::NotRunning ||
                                      b->state() == QProcess::NotRunning,
                                  qPrintable(at), 15000);
        QProcess &ended = a->state() == QProcess::NotRunning ? *a : *b;
        QProcess &running = &ended == a.get() ? *b : *a;
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        QVERIFY2(ended.exitCode() == 0 || ended.exitCode() == ProgramLock::kInUseExitCode,
                 qPrintable(at + u": exit code "_s + QString::number(ended.exitCode())));
        QTest::qWait(1000);
        QVERIFY2(running.state() == QProcess::Running, qPrintable(at));
        end(running);
        QCOMPARE(running.exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestOneCopy)
#include "tst_onecopy.moc"
