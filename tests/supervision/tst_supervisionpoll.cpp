// The supervision poll as its owner runs it, and the contract between the real poll and the
// stand-in the link's tests use: one table of calls, played on both, leaves both alike.
#include "support/FakeMonotonicClock.h"
#include "support/ManualClock.h"
#include "support/RecordingHost.h"

#include "common/OperatorChannel.h"
#include "config/Settings.h"
#include "modem/ModemState.h"
#include "modem/PortCatalogue.h"
#include "supervision/SupervisionTimer.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The real poll over a real link with no port, and the stand-in beside it.
struct PollBench
{
    QTemporaryDir dir;
    // Wall time fixed at 1700000000 seconds.
    ManualClock clock{1700000000};
    FakeMonotonicClock monotonic;
    ModemState state;
    RecordingHost host;
    // No real UART of this machine may stand in for a port.
    PortCatalogue ports{QDir(dir.path()), dir.filePath(u"sys"_s)};
    std::unique_ptr<ModemLink> link =
        host.link(state, ports, clock, monotonic, QDir(dir.path()), {});
    Settings settings;
    OperatorChannel operatorChannel;
    SupervisionTimer poll{settings, *link, operatorChannel};

    void set(bool enabled, double period)
    {
        settings.supervision = enabled;
        settings.setSupervisionTime(period);
        host.enabled = enabled;
        host.period = int(settings.supervisionTime());
    }
};

// Plays the named calls in order on either role; any other name fails the test.
void play(SupervisionPoll &role, const QStringList &calls)
{
    for (const QString &call : calls) {
        if (call == u"pause")
            role.pauseForConnect();
        else if (call == u"resume")
            role.resumeAfterConnect();
        else if (call == u"minutes")
            role.countInMinutes();
        else
            QFAIL(qPrintable(u"unknown call "_s + call));
    }
}

} // namespace

class TestSupervisionPoll : public QObject
{
    Q_OBJECT

private slots:
    void roleContract_data();
    void roleContract();
    void settingsConfirmed_data();
    void settingsConfirmed();
    void noPollWithThePortClosed();
};

void TestSupervisionPoll::roleContract_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("period");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("interval"); // checked only while active

    // A connect is a pause followed by a resume.
    const QStringList connect{u"pause"_s, u"resume"_s};
    // The interval is the period in milliseconds: 10 s gives 10000.
    QTest::newRow("connect, on") << true << 10.0 << connect << true << 10000;
    QTest::newRow("connect, off") << false << 10.0 << connect << false << 0;
    QTest::newRow("connect, longest period") << true << 300.0 << connect << true << 300000;
    // "minutes" switches to 600000 ms, ten minutes, whatever the period.
    QTest::newRow("\"S\" after connect")
        << true << 10.0 << (connect + QStringList{u"minutes"_s}) << true << 600000;
    // Counting in minutes makes the poll active even with supervision switched off.
    QTest::newRow("\"S\" with the poll off")
        << false << 10.0 << QStringList{u"minutes"_s} << true << 600000;
    // A connect after "minutes" returns to the period: 20 s gives 20000.
    QTest::newRow("a new connect ends the minutes")
        << true << 20.0 << (QStringList{u"minutes"_s} + connect) << true << 20000;
    // A pause with no resume leaves the poll stopped.
    QTest::newRow("connect under way") << true << 10.0 << QStringList{u"pause"_s} << false << 0;
}

void TestSupervisionPoll::roleContract()
{
    QFETCH(bool, enabled);
    QFETCH(double, period);
    QFETCH(QStringList, calls);
    QFETCH(bool, active);
    QFETCH(int, interval);

    PollBench b;
    b.set(enabled, period);
    play(b.poll, calls);
    play(b.host, calls);

    QCOMPARE(b.poll.isActive(), active);
    QCOMPARE(b.host.pollActive, active);
    if (active) {
        QCOMPARE(b.poll.interval(), interval);
        QCOMPARE(b.host.pollIntervalMs, interval);
    }
}

void TestSupervisionPoll::settingsConfirmed_data()
{
    QTest::addColumn<double>("period");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("interval");
    QTest::newRow("default") << 10.0 << true << 10000;
    // 10.9 is cut to 10000 ms, and because supervision is off the poll must stop.
    QTest::newRow("fraction cut off, switched off") << 10.9 << false << 10000;
    QTest::newRow("upper bound") << 300.0 << true << 300000;
}

void TestSupervisionPoll::settingsConfirmed()
{
    QFETCH(double, period);
    QFETCH(bool, enabled);
    QFETCH(int, interval);
    PollBench b;
    // Already running with another interval, so applySettings has to replace or stop it.
    b.poll.start(60000); // as after start-up
    b.set(enabled, period);
    b.poll.applySettings();
    QCOMPARE(b.poll.interval(), interval);
    QCOMPARE(b.poll.isActive(), enabled);
}

void TestSupervisionPoll::noPollWithThePortClosed()
{
    PollBench b;
    // Calls the timer slot directly while the port was never opened; nothing may reach the host.
    b.poll.SupervisionTimerTimer();
    QVERIFY(!b.link->isOpen());
    QCOMPARE(b.host.calls, QStringList());
}

QTEST_GUILESS_MAIN(TestSupervisionPoll)
#include "tst_supervisionpoll.moc"
