/*
 * Checks the JSON that SitePayloads builds for the site state, for events and for devices: the
 * field names, the JSON types, and that table-format times come out as ISO 8601 with the local UTC
 * offset. initTestCase fixes the time zone before any case runs, and the +02:00 and +03:00 offsets
 * in the expected strings depend on that order. Each payload is parsed back with QJsonDocument and
 * read field by field. Only the single-line check and the key-set check look at the payload as a
 * whole.
 */
#include "common/UnixTime.h"
#include "mqtt/SitePayloads.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// The JSON a reader gets: field names, types and times with the local offset.
class TestSitePayloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void isoTime_data();
    void isoTime();
    void stateFields();
    void eventAndDevice();
};

// Runs once before every case, so every local-time conversion below uses the fixed zone rule
// instead of the zone of the machine running the tests.
void TestSitePayloads::initTestCase()
{
    // Eastern European time without the time-zone database: +02:00, +03:00 in summer.
    qputenv("TZ", "EET-2EEST,M3.5.0/3,M10.5.0/4");
}

void TestSitePayloads::isoTime_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("iso");
    // The table format is day.month.year hour:minute. 12 March comes before the last Sunday of
    // March, so winter time applies and the offset is +02:00.
    QTest::newRow("winter") << u"12.03.2024 10:05"_s << u"2024-03-12T10:05:00+02:00"_s;
    // 1 July falls inside summer time, which gives +03:00. 23:59 checks that a time just before
    // midnight does not roll over to the next day.
    QTest::newRow("summer") << u"01.07.2024 23:59"_s << u"2024-07-01T23:59:00+03:00"_s;
    // Month 13 cannot be parsed, so the result must be an empty string rather than some adjusted
    // date.
    QTest::newRow("not a date") << u"12.13.2024 10:05"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestSitePayloads::isoTime()
{
    QFETCH(QString, table);
    QFETCH(QString, iso);
    // The view overload parses the table text itself. Unparsable or empty input must give an empty
    // QString.
    QCOMPARE(SitePayloads::isoTime(QStringView(table)), iso);
    // The parsed value is dereferenced, so this runs only for rows that hold a valid date. It
    // checks that the overload taking an already parsed time gives the same text.
    if (!iso.isEmpty())
        QCOMPARE(SitePayloads::isoTime(*UnixTime::fromTableFormat(table)), iso);
}

void TestSitePayloads::stateFields()
{
    SiteState state;
    state.link = SiteState::Link::Lost;
    state.gsmStatus = u"Статус : GSM модул функционира!"_s;
    state.gsmReady = true;
    state.gsmStatusCode = 1;
    state.commProblems = 2;
    state.batteryProblems = 1;
    // Both times fall in March before the summer change, hence +02:00 in the expected values
    // below.
    state.nextTest = UnixTime::fromCivil(2024, 3, 15, 10, 0);
    state.testing = true;
    state.supervisionLostSince = UnixTime::fromCivil(2024, 3, 12, 9, 30);
    state.supervisionLostReason = u"not_ready"_s;
    // The device count is passed beside the state, not inside it, and comes back as the devices
    // field.
    const QJsonObject o = QJsonDocument::fromJson(SitePayloads::state(state, 120)).object();
    QCOMPARE(o.value(u"link"_s).toString(), u"lost"_s);
    QCOMPARE(o.value(u"gsm_status"_s).toString(), state.gsmStatus);
    QCOMPARE(o.value(u"gsm_ready"_s), QJsonValue(true));
    QCOMPARE(o.value(u"gsm_status_code"_s), QJsonValue(1));
    QVERIFY(o.value(u"rssi"_s).isNull()); // not known yet
    QCOMPARE(o.value(u"devices"_s).toInt(), 120);
    QCOMPARE(o.value(u"comm_problems"_s).toInt(), 2);
    QCOMPARE(o.value(u"battery_problems"_s).toInt(), 1);
    // lastTest is never set here, and an unset time reads back as an empty string.
    QCOMPARE(o.value(u"last_test"_s).toString(), QString());
    QCOMPARE(o.value(u"next_test"_s).toString(), u"2024-03-15T10:00:00+02:00"_s);
    QCOMPARE(o.value(u"testing"_s).toBool(), true);
    QCOMPARE(o.value(u"supervision_lost_since"_s).toString(), u"2024-03-12T09:30:00+02:00"_s);
    QCOMPARE(o.value(u"supervision_lost_reason"_s).toString(), u"not_ready"_s);
    // The payload is compact JSON on a single line.
    QVERIFY(!SitePayloads::state(state, 120).contains('\n'));
    // Supervised: both empty.
    const QJsonObject supervised =
        QJsonDocument::fromJson(SitePayloads::state(SiteState{}, 0)).object();
    QCOMPARE(supervised.value(u"supervision_lost_since"_s).toString(), QString());
    QCOMPARE(supervised.value(u"supervision_lost_reason"_s).toString(), QString());
}

void TestSitePayloads::eventAndDevice()
{
    // The cells are time, code, text, device name and phone. The name holds quotes, which checks
    // that they are escaped and read back intact.
    const QByteArray event = SitePayloads::event(
        {u"12.03.2024 10:05"_s, u"020"_s, u"Low battery"_s, u"Иван \"Г\""_s, u"0888000001"_s});
    const QJsonObject e = QJsonDocument::fromJson(event).object();
    QCOMPARE(e.value(u"time"_s).toString(), u"2024-03-12T10:05:00+02:00"_s);
    QCOMPARE(e.value(u"device"_s).toString(), u"Иван \"Г\""_s);
    // QJsonObject::keys returns the names sorted, so this checks the exact set of five fields, not
    // their order in the payload.
    QCOMPARE(e.keys(), (QStringList{u"code"_s, u"device"_s, u"phone"_s, u"text"_s, u"time"_s}));

    const QJsonObject ok =
        QJsonDocument::fromJson(SitePayloads::device({u"A"_s, u"0888000001"_s, 0, 0})).object();
    QCOMPARE(ok.value(u"comm_problem"_s).toBool(), false);
    QCOMPARE(ok.value(u"battery_low"_s).toBool(), false);
    QCOMPARE(ok.value(u"last_result"_s).toString(), u"ok"_s);
    QCOMPARE(ok.value(u"last_result_time"_s).toString(), QString());
    // A Battery cell that is not 0 is a problem, whatever its sign.
    const QJsonObject low =
        QJsonDocument::fromJson(SitePayloads::device({u"A"_s, u"0888000001"_s, -5, -1})).object();
    QCOMPARE(low.value(u"battery_low"_s).toBool(), true);
    // The negative values do not mark a communication problem.
    QCOMPARE(low.value(u"comm_problem"_s).toBool(), false);
}

QTEST_GUILESS_MAIN(TestSitePayloads)
#include "tst_sitepayloads.moc"
