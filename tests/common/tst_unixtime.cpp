/*
 * Checks UnixTime, which turns local wall-clock fields into a second count and back, formats those
 * seconds in the program's date styles and reads the table style back. It also checks
 * SystemClock's reading of the present moment. The calendar tests compare UnixTime's own
 * formatting with QDateTime, at fixed edge instants and across the whole 32-bit range that table
 * cells hold. The clock test sets the TZ variable for each data row and restores it afterwards.
 */
#include "common/SystemClock.h"
#include "common/UnixTime.h"

#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUnixTime : public QObject
{
    Q_OBJECT

private slots:
    void localWallClockWithoutShift();
    void formats_data();
    void formats();
    void calendarAgreesWithQDateTime_data();
    void calendarAgreesWithQDateTime();
    void calendarAgreesAcrossCellRange();
    void int32Wraps();
    void systemClockFollowsWallClock_data();
    void systemClockFollowsWallClock();
    void tableDatesReadBack_data();
    void tableDatesReadBack();
};

void TestUnixTime::localWallClockWithoutShift()
{
    // 1 Jan 2024 00:00 local reads as 1704067200 whatever the machine's time zone.
    const QDateTime local(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime);
    // The local fields are counted as if they were UTC: 1704067200 is 2024-01-01 00:00 UTC. No
    // zone offset is added or removed, and toLocal gives the same fields back.
    QCOMPARE(UnixTime::fromLocal(local), qint64(1704067200));
    const QDateTime back = UnixTime::toLocal(1704067200);
    QCOMPARE(back.date(), QDate(2024, 1, 1));
    QCOMPARE(back.time(), QTime(0, 0));
}

void TestUnixTime::formats_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("expected");
    // 5 March 2024 07:04:09
    QTest::newRow("table") << u"table"_s << u"05.03.2024 07:04"_s;
    QTest::newRow("long") << u"long"_s << u"05.03.2024 07:04:09"_s;
    // The trace style leaves the month and hour unpadded (3 and 7) but keeps the day padded (05).
    QTest::newRow("trace") << u"trace"_s << u"05.3.2024 7:04:09"_s;
    QTest::newRow("archive") << u"archive"_s << u"20240305_0704"_s;
    // The month style is the two-digit month, an underscore, then the two-digit year.
    QTest::newRow("month") << u"month"_s << u"03_24"_s;
    QTest::newRow("file") << u"file"_s << u"20240305_070409"_s;
}

void TestUnixTime::formats()
{
    QFETCH(QString, which);
    QFETCH(QString, expected);
    const qint64 t = UnixTime::fromLocal(QDateTime(QDate(2024, 3, 5), QTime(7, 4, 9)));
    QString got;
    if (which == u"table")
        got = UnixTime::tableFormat(t);
    else if (which == u"long")
        got = UnixTime::longFormat(t);
    else if (which == u"trace")
        got = UnixTime::traceFormat(t);
    else if (which == u"archive")
        got = UnixTime::archiveStamp(t);
    else if (which == u"month")
        got = UnixTime::monthYear(t);
    else
        got = UnixTime::fileStamp(t);
    QCOMPARE(got, expected);
}

void TestUnixTime::calendarAgreesWithQDateTime_data()
{
    QTest::addColumn<qint64>("seconds");
    const auto at = [](int y, int m, int d, int h, int min, int s) {
        return UnixTime::fromLocal(QDateTime(QDate(y, m, d), QTime(h, min, s)));
    };
    QTest::newRow("epoch") << qint64(0);
    QTest::newRow("second before the epoch") << qint64(-1);
    // As wall-clock fields these are 13 Dec 1901 20:45:52 and 19 Jan 2038 03:14:07, the ends of
    // what a 32-bit cell holds.
    QTest::newRow("smallest cell value") << qint64(INT32_MIN);
    QTest::newRow("largest cell value") << qint64(INT32_MAX);
    // 2000 is divisible by 400 and so is a leap year. 1900 and 2100 are divisible by 100 only, so
    // they have no 29 February.
    QTest::newRow("leap day 2000") << at(2000, 2, 29, 12, 0, 0);
    QTest::newRow("1900 has no leap day") << at(1900, 3, 1, 0, 0, 0);
    QTest::newRow("end of February 2100") << at(2100, 2, 28, 23, 59, 59);
    QTest::newRow("new year 2024") << at(2023, 12, 31, 23, 59, 59) + 1;
    QTest::newRow("first year drawn") << at(1000, 1, 1, 0, 0, 0);
    QTest::newRow("last second drawn") << at(9999, 12, 31, 23, 59, 59);
    // One second outside the four-digit years checks that years of another width still match
    // QDateTime.
    QTest::newRow("year 999") << at(1000, 1, 1, 0, 0, 0) - 1;
    QTest::newRow("year 10000") << at(9999, 12, 31, 23, 59, 59) + 1;
}

namespace {

// Tables and traces compute the calendar themselves; QDateTime is the reference.
bool formatsLikeQDateTime(qint64 t)
{
    const QDateTime reference = UnixTime::toLocal(t);
    return UnixTime::tableFormat(t) == reference.toString(u"dd.MM.yyyy hh:mm") &&
           UnixTime::longFormat(t) == reference.toString(u"dd.MM.yyyy hh:mm:ss") &&
           UnixTime::traceFormat(t) == reference.toString(u"dd.M.yyyy h:mm:ss");
}

} // namespace

void TestUnixTime::calendarAgreesWithQDateTime()
{
    QFETCH(qint64, seconds);
    // The five instants at ±2 seconds around each row's value cross its minute, day or year edge
    // from both sides.
    for (qint64 t = seconds - 2; t <= seconds + 2; ++t)
        QVERIFY2(formatsLikeQDateTime(t), qPrintable(QString::number(t)));
}

void TestUnixTime::calendarAgreesAcrossCellRange()
{
    // About 4400 instants, 11.2 days apart, so the time of day differs from one to the next.
    for (qint64 t = INT32_MIN; t <= INT32_MAX; t += 967381)
        QVERIFY2(formatsLikeQDateTime(t), qPrintable(QString::number(t)));
}

void TestUnixTime::int32Wraps()
{
    QCOMPARE(UnixTime::toInt32(1704067200), qint32(1704067200));
    // 2^31 = 2147483648 is one past INT32_MAX and wraps to INT32_MIN. It is written as -2147483647
    // - 1 because 2147483648 on its own does not fit in int.
    QCOMPARE(UnixTime::toInt32(qint64(1) << 31), qint32(-2147483647 - 1));
}

void TestUnixTime::systemClockFollowsWallClock_data()
{
    // Zones as POSIX rules, so that no zone database is needed; odd offsets show an offset
    // kept in whole hours or cut to minutes.
    QTest::addColumn<QByteArray>("zone");
    // An empty zone leaves TZ as it is, so the machine's own setting is used.
    QTest::newRow("machine's own") << QByteArray();
    QTest::newRow("UTC") << QByteArrayLiteral("UTC0");
    QTest::newRow("Sofia, with summer time") << QByteArrayLiteral("EET-2EEST,M3.5.0/3,M10.5.0/4");
    QTest::newRow("half an hour behind") << QByteArrayLiteral("NST3:30");
    QTest::newRow("three quarters ahead") << QByteArrayLiteral("NPT-5:45");
}

void TestUnixTime::systemClockFollowsWallClock()
{
    QFETCH(QByteArray, zone);
    // Both the value and whether TZ was set are kept, so a TZ that was unset is unset again rather
    // than left empty.
    const QByteArray before = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    if (!zone.isEmpty())
        qputenv("TZ", zone);
    // The guard restores TZ even when a failing QVERIFY returns early.
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
    });
    SystemClock clock;
    // Read twice: the second reading comes from the offset kept by the first.
    for (int reading = 0; reading < 2; ++reading) {
        const qint64 expected = UnixTime::fromLocal(QDateTime::currentDateTime());
        // A slack of 2 seconds covers the clock ticking between the two readings.
        QVERIFY(qAbs(clock.now() - expected) <= 2);
    }
}

void TestUnixTime::tableDatesReadBack_data()
{
    QTest::addColumn<QString>("text");
    // An empty optional means the text must be refused.
    QTest::addColumn<std::optional<qint64>>("seconds"); // nothing: not a table date
    const auto at = [](int y, int mo, int d, int h, int mi) {
        return UnixTime::fromLocal(QDateTime(QDate(y, mo, d), QTime(h, mi)));
    };
    QTest::newRow("plain") << u"13.12.2026 10:05"_s
                           << std::optional<qint64>(at(2026, 12, 13, 10, 5));
    QTest::newRow("leap day") << u"29.02.2028 23:59"_s
                              << std::optional<qint64>(at(2028, 2, 29, 23, 59));
    QTest::newRow("before 1970") << u"01.01.1969 00:00"_s
                                 << std::optional<qint64>(at(1969, 1, 1, 0, 0));
    // 2026 is not a leap year, so 29.02.2026 does not exist.
    QTest::newRow("no such day") << u"29.02.2026 10:00"_s << std::optional<qint64>();
    QTest::newRow("month 13") << u"01.13.2026 10:00"_s << std::optional<qint64>();
    QTest::newRow("hour 24") << u"01.01.2026 24:00"_s << std::optional<qint64>();
    QTest::newRow("minute 60") << u"01.01.2026 10:60"_s << std::optional<qint64>();
    QTest::newRow("day 0") << u"00.01.2026 10:00"_s << std::optional<qint64>();
    // The accepted form is exact: padded two-digit fields, '.' and ':' separators, ASCII digits,
    // no seconds and nothing around it.
    QTest::newRow("unpadded") << u"1.01.2026 10:00"_s << std::optional<qint64>();
    QTest::newRow("trailing blank") << u"01.01.2026 10:00 "_s << std::optional<qint64>();
    QTest::newRow("other separators") << u"01/01/2026 10:00"_s << std::optional<qint64>();
    QTest::newRow("other digits") << u"\u0661\u0662.01.2026 10:00"_s << std::optional<qint64>();
    QTest::newRow("with seconds") << u"01.01.2026 10:00:00"_s << std::optional<qint64>();
    QTest::newRow("empty") << QString() << std::optional<qint64>();
}

void TestUnixTime::tableDatesReadBack()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, seconds);
    const std::optional<qint64> read = UnixTime::fromTableFormat(text);
    QCOMPARE(read, seconds);
    // A text that is read must format back to the very same text, so parsing and tableFormat agree
    // on every accepted string.
    if (read)
        QCOMPARE(UnixTime::tableFormat(*read), text);
}

QTEST_GUILESS_MAIN(TestUnixTime)
#include "tst_unixtime.moc"
