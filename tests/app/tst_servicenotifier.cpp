// The watchdog's ping is tied to the console's system tick: a console whose tick does not run
// (stopped timers, a window thread held elsewhere) sends none, however long its event loop
// turns, and each tick lets the next ping go out. The service manager's end is a real unix
// datagram socket.
#include "app/ServiceNotifier.h"
#include "console/Console.h"
#include "modem/SteadyClock.h"
#include "support/ManualClock.h"
#include "support/NotifySocket.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestServiceNotifier : public QObject
{
    Q_OBJECT

private slots:
    void pingsOnlyWhileTicking();
};

void TestServiceNotifier::pingsOnlyWhileTicking()
{
    QTemporaryDir dir;
    NotifySocket manager;
    QVERIFY(manager.bind(dir.filePath(u"notify"_s)));
    qputenv("NOTIFY_SOCKET", QFile::encodeName(dir.filePath(u"notify"_s)));
    // A ping every 100 ms when the tick allows it.
    qputenv("WATCHDOG_USEC", "200000");
    qunsetenv("WATCHDOG_PID");

    ManualClock clock(1710237600);
    SteadyClock steady;
    Console::Intervals intervals;
    // The test runs the tick itself.
    intervals.systemTickMs = 3600000;
    intervals.firstBackupMs = 3600000;
    Console console({dir.path(), dir.path(), u"varnel"_s, {}, false}, clock, steady, intervals);
    ServiceNotifier notifier(console);
    QVERIFY(notifier.active());
    console.start();
    QTRY_VERIFY(manager.indexOf("READY=1") >= 0);

    // Five periods without a tick.
    QTest::qWait(500);
    QVERIFY2(manager.timesOf("WATCHDOG=1").isEmpty(), manager.all().constData());

    for (int tick = 1; tick <= 3; ++tick) {
        console.systemTick().SystemTimerTimer();
        QTRY_COMPARE(manager.timesOf("WATCHDOG=1").size(), tick);
        // One tick, one ping, however many periods pass.
        QTest::qWait(300);
        QCOMPARE(manager.timesOf("WATCHDOG=1").size(), tick);
    }

    console.shutDown();
    QTRY_COMPARE(manager.notices().last().text, QByteArray("STOPPING=1"));
    qunsetenv("NOTIFY_SOCKET");
    qunsetenv("WATCHDOG_USEC");
}

QTEST_GUILESS_MAIN(TestServiceNotifier)
#include "tst_servicenotifier.moc"
