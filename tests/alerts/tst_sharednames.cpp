// Two lamps of one name, each reporting its battery by SMS: the mail (a real SMTP server) and the
// broker (a real Mosquitto) name the lamp that sent it by its own phone, not the first lamp of
// that name.
#include "alerts/AlertCenter.h"
#include "common/OperatorChannel.h"
#include "mqtt/SitePublisher.h"
#include "supervision/Registrar.h"
#include "supervision/SmsEvents.h"
#include "support/MosquittoBroker.h"
#include "support/MqttReader.h"
#include "support/SmtpServer.h"
#include "support/SupervisionFixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Both phones get the same name in setDevices below; the device listed between them has another
// name.
const QString kFirst = u"0888000001"_s;
const QString kSecond = u"0888000002"_s;

// No registration is under way.
class NoRegistration final : public Registrar
{
public:
    // Returns false for every call and leaves the text argument untouched.
    bool AddRegister(const QString &, QString &) override { return false; }
};

QJsonObject json(const QByteArray &payload)
{
    // A payload that does not parse gives an empty object, so its code and phone read as empty
    // strings.
    return QJsonDocument::fromJson(payload).object();
}

// The phones the broker's events name for one code, in order.
QStringList eventPhones(const MqttReader &reader, const QString &topic, const QString &code)
{
    QStringList out;
    // Messages are taken in the reader's order for the topic, so the result keeps that order.
    for (const MqttReader::Message &m : reader.on(topic)) {
        if (json(m.payload).value(u"code"_s).toString() == code)
            out << json(m.payload).value(u"phone"_s).toString();
    }
    return out;
}

} // namespace

class TestSharedNames : public QObject
{
    Q_OBJECT

private slots:
    void eachLampByItsPhone_data();
    void eachLampByItsPhone();
};

void TestSharedNames::eachLampByItsPhone_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("other");
    // Each row makes one lamp the sender and the other the bystander, covering the first and the
    // last device of that name.
    QTest::newRow("the lower of the two") << kSecond << kFirst;
    QTest::newRow("the upper of the two") << kFirst << kSecond;
}

void TestSharedNames::eachLampByItsPhone()
{
    QFETCH(QString, sender);
    QFETCH(QString, other);

    MosquittoBroker broker;
    QVERIFY(broker.setUp());
    SmtpServer mail({});
    QVERIFY2(mail.start(), qPrintable(mail.error()));

    SupervisionFixture f;
    f.setDevices({{u"Стълбище"_s, kFirst, {}, {}},
                  {u"Коридор"_s, u"0888000003"_s, {}, {}},
                  {u"Стълбище"_s, kSecond, {}, {}}});
    NoRegistration registrar;
    // The SMS handler shares the fixture's clock, tables, log and battery state, which the alert
    // center and publisher below also use.
    SmsEvents sms(f.clock, f.tables, f.log, f.battery, registrar);

    AlertCenter::Timing timing;
    // A short batch window, so the battery mail is sent within the test's wait.
    timing.batchWindowMs = 200;
    AlertCenter alerts(QDir(f.programDir.path()).filePath(u"outbox"_s), f.messages, f.clock,
                       f.tables, f.operatorChannel, timing);
    AlertSettings mailSettings;
    mailSettings.enabled = true;
    mailSettings.host = u"127.0.0.1"_s;
    mailSettings.port = mail.port();
    mailSettings.security = AlertSettings::Security::None;
    mailSettings.from = u"varnel@example.org"_s;
    mailSettings.to = u"maint@example.org"_s;
    alerts.apply(mailSettings, QString(), u"Сграда"_s);
    alerts.start();
    // Events reach the alert center only through this connection to the log.
    QObject::connect(&f.log, &EventLog::entryRecorded, &alerts, &AlertCenter::onEventRecorded);

    MqttSettings brokerSettings;
    brokerSettings.enabled = true;
    brokerSettings.host = u"127.0.0.1"_s;
    brokerSettings.port = broker.plainPort;
    brokerSettings.site = u"names"_s;
    SitePublisher::Options options;
    options.tickMs = 100;
    SitePublisher publisher(brokerSettings, QString(), nullptr, f.log, f.tables, f.messages,
                            f.operatorChannel, options);
    MqttReader reader;
    QVERIFY(reader.start(broker.plainPort, u"varnel/names/#"_s, u"r-names"_s));
    QSignalSpy connected(&publisher, &SitePublisher::connectedChanged);
    publisher.start();
    QVERIFY(connected.wait(10000));
    const QString senderTopic = u"varnel/names/device/"_s + sender;
    const QString otherTopic = u"varnel/names/device/"_s + other;
    // Waits until both lamps have a published state, then counts the bystander's messages as a
    // baseline.
    QTRY_VERIFY(reader.last(senderTopic).has_value() && reader.last(otherTopic).has_value());
    const qsizetype otherMessages = reader.on(otherTopic).size();

    // The sender arrives as +359 followed by the number without its leading 0, yet it must be
    // matched to the local number stored for that lamp.
    QVERIFY(sms.parseSMS(u"+359"_s + sender.mid(1), u"020"_s));

    QTRY_COMPARE_WITH_TIMEOUT(mail.messages().size(), 1, 20000);
    const QString body = mail.messages().first().value(u"body"_s).toString();
    // The body names the lamp as name, phone; the bystander's phone must not appear anywhere in
    // it.
    QVERIFY2(body.contains(u"Стълбище, "_s + sender + u", "_s), qPrintable(body));
    QVERIFY2(!body.contains(other), qPrintable(body));
    QTRY_COMPARE(eventPhones(reader, u"varnel/names/event"_s, u"020"_s), QStringList{sender});
    QTRY_VERIFY(json(reader.last(senderTopic)->payload).value(u"battery_low"_s).toBool());
    // The other lamp of that name is not touched.
    QTest::qWait(500); // several ticks, each of which would publish a change
    // No message for the bystander since the baseline, and its last state still shows no low
    // battery.
    QCOMPARE(reader.on(otherTopic).size(), otherMessages);
    QCOMPARE(json(reader.last(otherTopic)->payload).value(u"battery_low"_s).toBool(), false);
    publisher.stop();
}

QTEST_GUILESS_MAIN(TestSharedNames)
#include "tst_sharednames.moc"
