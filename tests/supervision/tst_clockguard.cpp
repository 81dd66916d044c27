// The running console's guard on the test schedule: what a clock corrected under it, or test
// times no right clock can have given, do to the next test.
#include "supervision/ClockGuard.h"

#include "common/UnixTime.h"
#include "config/SettingsFile.h"
#include "support/FakeMonotonicClock.h"
#include "support/ManualClock.h"
#include "support/PeriodicTestFakes.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600; // 12.03.2024 10:00:00
// Seconds in one day.
constexpr qint64 kDay = 86400;

} // namespace

class TestClockGuard : public QObject
{
    Q_OBJECT

private slots:
    void oneTick_data();
    void oneTick();
    void saysOncePerError();
};

void TestClockGuard::oneTick_data()
{
    QTest::addColumn<qint64>("lastAlarm");
    QTest::addColumn<qint64>("nextAlarm");
    QTest::addColumn<qint64>("wallStep");   // seconds the wall clock moves during the tick
    QTest::addColumn<qint64>("steadyStep"); // seconds the monotonic clock moves meanwhile
    QTest::addColumn<QString>("found");     // start of the log line, empty when none

    // The usual schedule puts the last test a day ago and the next one a test period after it.
    const qint64 last = kNow - kDay;
    const qint64 next = last + SettingsFile::kTestPeriod;
    // The guard compares how far the wall clock moved with how far the monotonic clock moved. 3601
    // against 1 is a step of 3600 s and passes, while 7201 against 1 is 7200 s and is reported
    // with that figure, as is -7199 against 1 giving -7200 s.
    QTest::newRow("one second") << last << next << qint64(1) << qint64(1) << QString();
    QTest::newRow("exactly an hour ahead")
        << last << next << qint64(3601) << qint64(1) << QString();
    QTest::newRow("exactly an hour back")
        << last << next << qint64(-3599) << qint64(1) << QString();
    // When both clocks move by the same amount, as in a hung process, the wall clock was not
    // corrected.
    QTest::newRow("a hung hour, both clocks moved")
        << last << next << qint64(7200) << qint64(7200) << QString();
    QTest::newRow("two hours ahead") << last << next << qint64(7201) << qint64(1)
                                     << u"clock error while running: the clock stepped by 7200 s"_s;
    QTest::newRow("two hours back") << last << next << qint64(-7199) << qint64(1)
                                    << u"clock error while running: the clock stepped by -7200 s"_s;
    // Five years back after a test ran while the clock was ahead: both rules see it, one line.
    QTest::newRow("back from five years ahead")
        << kNow + 1826 * kDay << kNow + 1829 * kDay << qint64(-1826 * kDay) << qint64(1)
        << u"clock error while running: last test "_s;
    // The schedule itself is also checked: a last test more than a day ahead of now, or a next
    // test more than a test period ahead, is an error even with no clock step.
    QTest::newRow("last test more than a day ahead")
        << kNow + kDay + 2 << kNow + 2 * kDay << qint64(1) << qint64(1)
        << u"clock error while running: last test "_s;
    QTest::newRow("next test more than a period ahead")
        << last << kNow + SettingsFile::kTestPeriod + 2 << qint64(1) << qint64(1)
        << u"clock error while running: last test "_s;
}

void TestClockGuard::oneTick()
{
    QFETCH(qint64, lastAlarm);
    QFETCH(qint64, nextAlarm);
    QFETCH(qint64, wallStep);
    QFETCH(qint64, steadyStep);
    QFETCH(QString, found);

    ManualClock clock(kNow);
    FakeMonotonicClock steady;
    FakeSchedule schedule;
    schedule.setAlarms(lastAlarm, nextAlarm);
    ClockGuard guard(clock, steady, schedule);
    guard.restart();
    clock.advance(wallStep);
    // The monotonic fake counts in milliseconds, hence the factor 1000.
    steady.now += steadyStep * 1000;

    const std::optional<QString> line = guard.check();
    // With no error the guard must leave both alarms as they were.
    if (found.isEmpty()) {
        QVERIFY2(!line, qPrintable(line.value_or(QString())));
        QCOMPARE(schedule.NextAlarm(), nextAlarm);
        QCOMPARE(schedule.LastAlarm(), lastAlarm);
        return;
    }
    QVERIFY(line);
    QVERIFY2(line->startsWith(found), qPrintable(*line));
    // The line must end with the mended next test in long form.
    QVERIFY2(line->endsWith(u"; next test "_s +
                            UnixTime::longFormat(clock.now() + SettingsFile::kStartDelay)),
             qPrintable(*line));
    // Mending moves the next test to the start delay from now and puts the last test a full period
    // before now.
    QCOMPARE(schedule.NextAlarm(), clock.now() + SettingsFile::kStartDelay);
    QCOMPARE(schedule.LastAlarm(), clock.now() - SettingsFile::kTestPeriod);
    // The guard mends; saving is its caller's.
    QCOMPARE(schedule.saves, 0);
}

void TestClockGuard::saysOncePerError()
{
    // The wall clock starts five years ahead with a test due within a period, and the first tick
    // sets it back to kNow.
    ManualClock clock(kNow + 1826 * kDay);
    FakeMonotonicClock steady;
    FakeSchedule schedule;
    schedule.setAlarms(clock.now() - 60, clock.now() + SettingsFile::kTestPeriod - 60);
    ClockGuard guard(clock, steady, schedule);
    guard.restart();

    QStringList lines;
    // Each tick sets the wall clock and moves the monotonic clock by one second.
    const auto tick = [&](qint64 wallTo) {
        clock.set(wallTo);
        steady.now += 1000;
        if (const std::optional<QString> line = guard.check())
            lines << *line;
    };
    tick(kNow);
    // Ten ordinary one-second ticks after the correction add no line, since each step matches the
    // monotonic clock and the mended schedule no longer looks wrong.
    for (int second = 1; second <= 10; ++second)
        tick(kNow + second);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(schedule.NextAlarm(), kNow + SettingsFile::kStartDelay);
    // Another correction is another error.
    tick(kNow + 4 * kDay);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(schedule.NextAlarm(), kNow + 4 * kDay + SettingsFile::kStartDelay);
}

QTEST_GUILESS_MAIN(TestClockGuard)
#include "tst_clockguard.moc"
