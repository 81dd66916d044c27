#include "app/ProgramLock.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestProgramLock : public QObject
{
    Q_OBJECT

private slots:
    void oneHolderAtATime();
    void unavailableWhereNoFileCanBe();
    void deletedFileStillKeepsOthersOut();
};

void TestProgramLock::oneHolderAtATime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"varnel.lock"_s);
    auto first = std::make_unique<ProgramLock>(path);
    QCOMPARE(first->tryLock(), ProgramLock::Result::Held);
    QVERIFY(QFileInfo::exists(path));

    // Each open of the file is a holder of its own, also within one process.
    ProgramLock second(path);
    QCOMPARE(second.tryLock(), ProgramLock::Result::HeldByAnother);
    QCOMPARE(second.tryLock(), ProgramLock::Result::HeldByAnother);
    QCOMPARE(QFileInfo(path).size(), 0);

    // Ending the holder lets go; the file stays for the next one.
    first.reset();
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(second.tryLock(), ProgramLock::Result::Held);
}

void TestProgramLock::unavailableWhereNoFileCanBe()
{
    QTemporaryDir dir;
    ProgramLock lock(dir.filePath(u"missing/varnel.lock"_s));
    QCOMPARE(lock.tryLock(), ProgramLock::Result::Unavailable);
    QVERIFY(!lock.errorString().isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(u"missing"_s)));
}

void TestProgramLock::deletedFileStillKeepsOthersOut()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"varnel.lock"_s);
    auto first = std::make_unique<ProgramLock>(path);
    QCOMPARE(first->tryLock(), ProgramLock::Result::Held);
    // A cleanup script or a user tidying the folder.
    QVERIFY(QFile::remove(path));

    ProgramLock second(path);
    QCOMPARE(second.tryLock(), ProgramLock::Result::HeldByAnother);
    // Turned away without leaving a file of its own.
    QVERIFY(!QFileInfo::exists(path));

    first.reset();
    QCOMPARE(second.tryLock(), ProgramLock::Result::Held);
}

QTEST_GUILESS_MAIN(TestProgramLock)
#include "tst_programlock.moc"
