#include "alerts/DigestSchedule.h"
#include "alerts/LinkLossWatch.h"
#include "common/UnixTime.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

// When the link's loss and the daily summary are worth a message.
class TestAlertWatches : public QObject
{
    Q_OBJECT

private slots:
    void shortLossIsNoNews();
    void longLossAndItsEnd();
    void digestOncePerDayAtItsHour();
};

void TestAlertWatches::shortLossIsNoNews()
{
    ManualClock clock(1000);
    LinkLossWatch watch(clock, 20);
    watch.setMinutes(5);
    QSignalSpy lost(&watch, &LinkLossWatch::lost);
    QSignalSpy back(&watch, &LinkLossWatch::back);
    watch.onPortLost();
    QTest::qWait(40);
    watch.onConnectionShown(true);
    QTest::qWait(150);
    QCOMPARE(lost.size(), 0);
    QCOMPARE(back.size(), 0);
}

void TestAlertWatches::longLossAndItsEnd()
{
    ManualClock clock(1000);
    LinkLossWatch watch(clock, 20);
    watch.setMinutes(2);
    QSignalSpy lost(&watch, &LinkLossWatch::lost);
    QSignalSpy back(&watch, &LinkLossWatch::back);
    watch.onPortLost();
    clock.advance(30);
    watch.onPortLost(); // said again while lost: still counted from the first
    watch.onConnectionShown(false);
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toLongLong(), 1000);
    clock.set(1000 + 1800);
    watch.onConnectionShown(true);
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().at(0).toLongLong(), 1000);
    QCOMPARE(back.first().at(1).toLongLong(), 2800);
    watch.onConnectionShown(true);
    QCOMPARE(back.size(), 1);
}

void TestAlertWatches::digestOncePerDayAtItsHour()
{
    ManualClock clock(UnixTime::fromCivil(2024, 3, 9, 7, 59));
    DigestSchedule schedule(clock);
    schedule.configure(true, 8);
    QSignalSpy due(&schedule, &DigestSchedule::due);
    schedule.check();
    QCOMPARE(due.size(), 0);
    clock.set(UnixTime::fromCivil(2024, 3, 9, 8, 0));
    schedule.check();
    QCOMPARE(due.size(), 1);
    clock.set(UnixTime::fromCivil(2024, 3, 9, 8, 59));
    schedule.check();
    QCOMPARE(due.size(), 1);
    // A check that comes late within the hour the next day still counts.
    clock.set(UnixTime::fromCivil(2024, 3, 10, 8, 40));
    schedule.check();
    QCOMPARE(due.size(), 2);
    clock.set(UnixTime::fromCivil(2024, 3, 11, 9, 0));
    schedule.check();
    QCOMPARE(due.size(), 2);
}

QTEST_GUILESS_MAIN(TestAlertWatches)
#include "tst_alertwatches.moc"
