#include "alerts/DigestSchedule.h"
#include "common/UnixTime.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

// When the daily summary is worth a message.
class TestAlertWatches : public QObject
{
    Q_OBJECT

private slots:
    void digestOncePerDayAtItsHour();
};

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
