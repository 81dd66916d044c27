#include "app/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondCopyHandsOverToFirst();
    void nobodyRunningTakesOverLeftoverSocket();
    void liveCopyKeepsItsName();
    void refusesAnythingButTheHandOver_data();
    void refusesAnythingButTheHandOver();

private:
    QString socketPath() const { return m_dir.filePath(u"varnel.socket"_s); }

    QTemporaryDir m_dir;
};

void TestSingleInstance::secondCopyHandsOverToFirst()
{
    SingleInstance first(socketPath());
    QVERIFY(!first.handOver({u"varnel"_s}));
    QVERIFY(first.listen(true));
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    // A command line that does not fit the bound is cut, not refused: the copy still ends.
    SingleInstance second(socketPath());
    const QString huge(SingleInstance::kMaxHandOverBytes, u'x');
    QVERIFY(second.handOver({u"varnel"_s, u"--что-то"_s, huge}));
    QTRY_COMPARE(activated.size(), 1);

    SingleInstance third(socketPath());
    QVERIFY(third.handOver({}));
    QTRY_COMPARE(activated.size(), 2);
}

void TestSingleInstance::nobodyRunningTakesOverLeftoverSocket()
{
    const QString path = m_dir.filePath(u"left.socket"_s);
    {
        // A copy that died leaves its socket file behind.
        QFile leftover(path);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstance copy(path);
    QVERIFY(!copy.handOver({u"varnel"_s}));
    // Without the folder's lock a copy cannot know the name is a leftover.
    QVERIFY(!copy.listen(false));
    QVERIFY(QFile::exists(path));
    QVERIFY(copy.listen(true));
    QSignalSpy activated(&copy, &SingleInstance::activationRequested);
    QVERIFY(SingleInstance(path).handOver({u"varnel"_s}));
    QTRY_COMPARE(activated.size(), 1);
}

void TestSingleInstance::liveCopyKeepsItsName()
{
    const QString path = m_dir.filePath(u"live.socket"_s);
    SingleInstance running(path);
    QVERIFY(running.listen(true));
    QSignalSpy activated(&running, &SingleInstance::activationRequested);

    // A copy that found nobody a moment ago, even one holding its own folder's lock.
    SingleInstance late(path);
    QVERIFY(!late.listen(true));
    QVERIFY(SingleInstance(path).handOver({u"varnel"_s}));
    QTRY_COMPARE(activated.size(), 1);
}

void TestSingleInstance::refusesAnythingButTheHandOver_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("closeOurEnd");

    QTest::newRow("junk") << QByteArray("GET / HTTP/1.0\r\n\r\n") << true;
    QTest::newRow("nothing at all") << QByteArray() << true;
    QTest::newRow("silent and never closing") << QByteArray() << false;
    QTest::newRow("hand-over that never ends") << QByteArray("varnel-handover/1\n") << false;
    QTest::newRow("hand-over beyond the bound")
        << QByteArray("varnel-handover/1\n") + QByteArray(SingleInstance::kMaxHandOverBytes, 'a')
        << true;
}

void TestSingleInstance::refusesAnythingButTheHandOver()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, closeOurEnd);
    SingleInstance running(socketPath(), 300);
    QVERIFY(running.listen(true));
    QSignalSpy activated(&running, &SingleInstance::activationRequested);

    QLocalSocket peer;
    peer.connectToServer(socketPath());
    QVERIFY(peer.waitForConnected(1000));
    peer.write(sent);
    peer.flush();
    if (closeOurEnd)
        peer.disconnectFromServer();
    // The running copy closes the connection itself at the latest when its time is up.
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    QTest::qWait(100);
    QCOMPARE(activated.size(), 0);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
