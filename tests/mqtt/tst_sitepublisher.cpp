/*
 * Runs SitePublisher against a real broker process and reads what it publishes with a separate
 * subscriber, so topics, retain flags, payloads and reconnection are checked end to end. Each case
 * builds a Site that owns the supervision fixture, the operator channel whose reports are counted,
 * the MQTT settings and the publisher. The publisher reads the fixture's event log, device tables
 * and message texts. Topics live under varnel/<site>, and every case uses its own site name and
 * reader client id, so retained messages from other cases stay out of its topics. One broker
 * serves the whole run, and some cases stop, pause or restart it to cause faults.
 */
#include "common/OperatorChannel.h"
#include "mqtt/SitePublisher.h"
#include "support/MosquittoBroker.h"
#include "support/MqttReader.h"
#include "support/SupervisionFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QJsonObject json(const QByteArray &payload)
{
    // An empty or invalid payload, such as a cleared topic, gives an empty object, whose fields
    // read as empty strings, false or 0.
    return QJsonDocument::fromJson(payload).object();
}

// The codes of the events a reader saw, in order.
QStringList codes(const QList<MqttReader::Message> &events)
{
    QStringList out;
    // Each entry is code/device, for example "020/Alpha", or "104/" for an event that names no
    // device.
    for (const MqttReader::Message &m : events)
        out.append(json(m.payload).value(u"code"_s).toString() + u'/' +
                   json(m.payload).value(u"device"_s).toString());
    return out;
}

// One site: its supervision objects, a publisher on them, a reader of its topics.
struct Site
{
    SupervisionFixture f;
    OperatorChannel channel;
    // Declared after channel, and members are built in declaration order, so the spy exists before
    // any publisher can report.
    QSignalSpy reports{&channel, &OperatorChannel::reported};
    MqttSettings settings;
    // Kept behind a pointer so a case can create it after changing the settings, or destroy it to
    // end a session.
    std::unique_ptr<SitePublisher> publisher;
    MqttReader reader;
    QString base;

    // Points the settings at the broker's plain port on loopback. Beta gets a value in its third
    // field, which the publisher turns into a communication problem with a failed last result.
    Site(const MosquittoBroker &broker, const QString &site)
    {
        settings.enabled = true;
        settings.host = u"127.0.0.1"_s;
        settings.port = broker.plainPort;
        settings.site = site;
        base = u"varnel/"_s + site;
        f.setDevices({{u"Alpha"_s, u"0888000001"_s, {}, {}},
                      {u"Beta"_s, u"0888000002"_s, u"1710230000"_s, {}}});
    }

    // Short intervals let the cases see retries, the slow report and table changes within a second
    // or two. The comments below rely on attempts every 100 to 400 ms.
    static SitePublisher::Options fast()
    {
        SitePublisher::Options options;
        options.tickMs = 100;
        options.slowAfterMs = 500;
        options.timing = {100, 400, 3000};
        return options;
    }

    // The password reaches the publisher through a callback that captures it by value. The
    // discovery device name checked later equals settings.site, not the "Ignored" argument.
    void make(const QString &password = {})
    {
        publisher = std::make_unique<SitePublisher>(
            settings, u"Ignored"_s, [password] { return password; }, f.log, f.tables, f.messages,
            channel, fast());
    }

    bool startConnected(const QString &password = {})
    {
        make(password);
        QSignalSpy connected(publisher.get(), &SitePublisher::connectedChanged);
        publisher->start();
        // True only when the first connectedChanged comes within 10 s and carries true. A first
        // signal of false, from a failed attempt, counts as failure.
        return connected.wait(10000) && connected.first().first().toBool();
    }

    QString topic(const QString &rest) const { return base + u'/' + rest; }
    QList<MqttReader::Message> events() const { return reader.on(topic(u"event"_s)); }
};

} // namespace

// The publisher against a real broker, read by a real subscriber.
class TestSitePublisher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void publishesSiteOnConnect();
    void deviceChangesAndDeletions();
    void faultFollowUpRepublishesItsDeviceAlone();
    void eventsWhileBrokerAwayFollowInOrder();
    void restartSendsOnlyWhatWasMissed();
    void connects_data();
    void connects();
    void faultsToldOncePerCause_data();
    void faultsToldOncePerCause();
    void slowBrokerTold();
    void homeAssistantDiscovery();

private:
    // One broker for the whole run. initTestCase sets it up, and it provides the plain, TLS and
    // login ports used below.
    MosquittoBroker m_broker;
};

void TestSitePublisher::initTestCase()
{
    QVERIFY(m_broker.setUp());
}

void TestSitePublisher::publishesSiteOnConnect()
{
    Site s(m_broker, u"publishes"_s);
    // Subscribed to every topic of the site before the publisher starts, so nothing published at
    // connect is missed.
    QVERIFY(s.reader.start(m_broker.plainPort, s.topic(u"#"_s), u"r-publishes"_s));
    SiteState state;
    state.link = SiteState::Link::Connected;
    state.commProblems = 1;
    state.rssi = 17;
    s.make();
    // The state is set before start, so the first state message already carries it.
    s.publisher->setState(state);
    s.publisher->start();

    QTRY_VERIFY(s.reader.last(s.topic(u"state"_s)).has_value());
    const MqttReader::Message online = *s.reader.last(s.topic(u"online"_s));
    QCOMPARE(online.payload, "true"_ba);
    const QJsonObject published = json(s.reader.last(s.topic(u"state"_s))->payload);
    QCOMPARE(published.value(u"link"_s).toString(), u"connected"_s);
    // devices counts the two rows of the device table; it is not a field of the state that was
    // set.
    QCOMPARE(published.value(u"devices"_s).toInt(), 2);
    QCOMPARE(published.value(u"comm_problems"_s).toInt(), 1);
    QCOMPARE(published.value(u"rssi"_s).toInt(), 17);

    // The first event names a device, so it carries Alpha's name and phone. Code 100 names none,
    // so its phone is empty.
    s.f.log.AddToLog(u"020", s.f.tables.eventDevice(1));
    s.f.log.AddToLog(u"100");
    QTRY_COMPARE(s.events().size(), 2);
    const QJsonObject event = json(s.events().first().payload);
    QCOMPARE(event.value(u"code"_s).toString(), u"020"_s);
    QCOMPARE(event.value(u"device"_s).toString(), u"Alpha"_s);
    QCOMPARE(event.value(u"phone"_s).toString(), u"0888000001"_s);
    // The text comes from the site's message texts for code 020, not from the log call.
    QCOMPARE(event.value(u"text"_s).toString(), u"Ниско батерийно захранване"_s);
    // Events are published without the retain flag.
    QVERIFY(!s.events().first().retained);
    QCOMPARE(json(s.events().last().payload).value(u"phone"_s).toString(), QString());

    // A clean end says so itself, retained, before the broker would send the last will.
    s.publisher->stop();
    QTRY_COMPARE(s.reader.last(s.topic(u"online"_s))->payload, "false"_ba);

    // A reader that comes later finds the site's presence and state kept by the broker (only
    // such a reader sees the retain flag).
    MqttReader late;
    QVERIFY(late.start(m_broker.plainPort, s.topic(u"#"_s), u"r-publishes-late"_s));
    QTRY_VERIFY(late.last(s.topic(u"state"_s)).has_value());
    QVERIFY(late.last(s.topic(u"state"_s))->retained);
    QCOMPARE(late.last(s.topic(u"online"_s))->payload, "false"_ba);
    QVERIFY(late.last(s.topic(u"online"_s))->retained);
    // A normal connect, run and stop reports nothing to the operator.
    QVERIFY(s.reports.isEmpty());
}

void TestSitePublisher::deviceChangesAndDeletions()
{
    Site s(m_broker, u"devices"_s);
    QVERIFY(s.reader.start(m_broker.plainPort, s.topic(u"device/#"_s), u"r-devices"_s));
    QVERIFY(s.startConnected());
    const QString alpha = s.topic(u"device/0888000001"_s);
    const QString beta = s.topic(u"device/0888000002"_s);
    // Beta is waited for, while Alpha is read without waiting, which relies on Alpha's message
    // arriving before Beta's.
    QTRY_VERIFY(s.reader.last(beta).has_value());
    QJsonObject b = json(s.reader.last(beta)->payload);
    QCOMPARE(b.value(u"name"_s).toString(), u"Beta"_s);
    QCOMPARE(b.value(u"comm_problem"_s).toBool(), true);
    QCOMPARE(b.value(u"last_result"_s).toString(), u"failed"_s);
    QVERIFY(b.value(u"last_result_time"_s).toString().startsWith(u"2024-03-12T"_s));
    QCOMPARE(json(s.reader.last(alpha)->payload).value(u"battery_low"_s).toBool(), false);

    // A low-battery report changes the row; the next look at the table publishes it alone.
    const int alphaMessages = int(s.reader.on(alpha).size());
    const int betaMessages = int(s.reader.on(beta).size());
    s.f.tables.devices().setCell(DeviceTables::kDeviceBattery, 1, u"1710237600"_s);
    QTRY_COMPARE(json(s.reader.last(alpha)->payload).value(u"battery_low"_s).toBool(), true);
    // Exactly one more Alpha message, so rows that did not change are not republished on each
    // tick.
    QCOMPARE(s.reader.on(alpha).size(), alphaMessages + 1);

    // A deleted device's topic is cleared.
    s.f.setDevices({{u"Alpha"_s, u"0888000001"_s, {}, u"1710237600"_s}});
    QTRY_COMPARE(s.reader.on(beta).size(), betaMessages + 1);
    // An empty retained payload makes the broker drop the message it keeps, which is how the topic
    // is cleared.
    QCOMPARE(s.reader.last(beta)->payload, QByteArray());
    // Replacing the table does not republish Alpha, whose row is unchanged.
    QCOMPARE(s.reader.on(alpha).size(), alphaMessages + 1);

    // The broker keeps the one device left and nothing of the deleted one.
    MqttReader late;
    QVERIFY(late.start(m_broker.plainPort, s.topic(u"device/#"_s), u"r-devices-late"_s));
    QTRY_VERIFY(late.last(alpha).has_value());
    QVERIFY(late.last(alpha)->retained);
    QCOMPARE(json(late.last(alpha)->payload).value(u"battery_low"_s).toBool(), true);
    // The pause gives any stray retained message time to arrive before the count.
    QTest::qWait(300);
    QCOMPARE(late.messages().size(), 1);
}

void TestSitePublisher::faultFollowUpRepublishesItsDeviceAlone()
{
    Site s(m_broker, u"followup"_s);
    QVERIFY(s.reader.start(m_broker.plainPort, s.topic(u"device/#"_s), u"r-followup"_s));
    QVERIFY(s.startConnected());
    const QString alpha = s.topic(u"device/0888000001"_s);
    const QString beta = s.topic(u"device/0888000002"_s);
    QTRY_VERIFY(s.reader.last(alpha).has_value() && s.reader.last(beta).has_value());
    QCOMPARE(json(s.reader.last(beta)->payload).value(u"fault_state"_s).toString(), u"none"_s);
    const int alphaMessages = int(s.reader.on(alpha).size());
    const int betaMessages = int(s.reader.on(beta).size());

    // Marks are keyed by phone and hold a state and a note. Only the device they name is
    // republished, and its table fields stay as they were.
    s.publisher->setFaultMarks({{u"0888000002"_s, {u"acknowledged"_s, u"техник извикан"_s}}});
    QTRY_COMPARE(s.reader.on(beta).size(), betaMessages + 1);
    const QJsonObject b = json(s.reader.last(beta)->payload);
    QCOMPARE(b.value(u"fault_state"_s).toString(), u"acknowledged"_s);
    QCOMPARE(b.value(u"fault_note"_s).toString(), u"техник извикан"_s);
    QCOMPARE(b.value(u"comm_problem"_s).toBool(), true);

    // The same marks again change nothing; a closed fault leaves the device with none.
    s.publisher->setFaultMarks({{u"0888000002"_s, {u"acknowledged"_s, u"техник извикан"_s}}});
    s.publisher->setFaultMarks({});
    // Two messages in all: the identical repeat sends nothing, and the empty set sends one with
    // state none and an empty note.
    QTRY_COMPARE(s.reader.on(beta).size(), betaMessages + 2);
    QCOMPARE(json(s.reader.last(beta)->payload).value(u"fault_state"_s).toString(), u"none"_s);
    QCOMPARE(json(s.reader.last(beta)->payload).value(u"fault_note"_s).toString(), QString());
    // The pause lets any late extra message show up. Alpha never changed, so it gets none.
    QTest::qWait(300);
    QCOMPARE(s.reader.on(beta).size(), betaMessages + 2);
    QCOMPARE(s.reader.on(alpha).size(), alphaMessages);
}

void TestSitePublisher::eventsWhileBrokerAwayFollowInOrder()
{
    Site s(m_broker, u"away"_s);
    QVERIFY(s.reader.start(m_broker.plainPort, s.topic(u"event"_s), u"r-away"_s));
    QVERIFY(s.startConnected());
    s.f.log.AddToLog(u"104");
    QTRY_COMPARE(s.events().size(), 1);

    // The spy is made before stopping the broker so the drop to disconnected is caught.
    QSignalSpy connected(s.publisher.get(), &SitePublisher::connectedChanged);
    m_broker.stop();
    QVERIFY(connected.wait(10000));
    QStringList expected{u"104/"_s};
    // Five events are logged while disconnected. An even i gives 021 for Beta and an odd i gives
    // 020 for Alpha, so expected lists 021/Beta, 020/Alpha, 021/Beta, 020/Alpha, 021/Beta after
    // 104.
    for (int i = 0; i < 5; ++i) {
        const QString name = i % 2 ? u"Alpha"_s : u"Beta"_s;
        s.f.log.AddToLog(i % 2 ? u"020" : u"021", name);
        expected.append((i % 2 ? u"020/"_s : u"021/"_s) + name);
    }
    // The closed connection, then the broker out of reach while it is down: each told once.
    QTRY_COMPARE(s.reports.size(), 2);
    // A report starts with the message text for its cause, and details follow it, hence
    // startsWith.
    QVERIFY(s.reports.at(0).first().toString().startsWith(s.f.messages.text(u"lblstrMqttClosed")));
    QVERIFY(
        s.reports.at(1).first().toString().startsWith(s.f.messages.text(u"lblstrMqttUnreachable")));
    QTest::qWait(1000); // attempts every 100 to 400 ms
    // Repeated failed attempts add no reports.
    QCOMPARE(s.reports.size(), 2);
    QVERIFY(m_broker.start());
    // The reader keeps its history, so the 104 sent before the outage leads the list, and the
    // queued events must follow it in log order. The long timeout covers the retries until the
    // restarted broker is reached again.
    QTRY_COMPARE_WITH_TIMEOUT(codes(s.events()), expected, 15000);
    // Connecting again is not reported either.
    QCOMPARE(s.reports.size(), 2);
}

void TestSitePublisher::restartSendsOnlyWhatWasMissed()
{
    Site s(m_broker, u"restart"_s);
    QVERIFY(s.reader.start(m_broker.plainPort, s.topic(u"event"_s), u"r-restart"_s));
    s.f.log.AddToLog(u"102"); // before publishing ever began: not sent
    QVERIFY(s.startConnected());
    s.f.log.AddToLog(u"104");
    s.f.log.AddToLog(u"020", u"Alpha"_s);
    QTRY_COMPARE(s.events().size(), 2);
    // Zero waiting events means everything logged so far has gone out, so stopping here leaves
    // nothing unsent.
    QTRY_COMPARE(s.publisher->waitingEvents(), 0);
    s.publisher->stop();
    // Destroying the publisher ends this publishing session completely.
    s.publisher.reset();

    // Recorded while no console published, then the console starts again.
    s.f.log.AddToLog(u"105");
    s.f.log.AddToLog(u"102");
    s.f.log.AddToLog(u"021", u"Alpha"_s);
    // The log is saved and the saves are waited for, so the reload below sees all three new
    // events.
    s.f.log.SaveLog();
    s.f.log.waitForSaves();
    // A new EventLog loaded from disk, so the second publisher starts from the saved log, not the
    // first log object.
    EventLog reloaded(s.f.clock, s.f.programDir.path(), s.channel);
    reloaded.LoadLog();
    // No password callback and an empty name. It must send 105, 102 and 021/Alpha, and neither the
    // 102 logged before publishing first began nor the two events already sent.
    auto again = std::make_unique<SitePublisher>(s.settings, QString(), nullptr, reloaded,
                                                 s.f.tables, s.f.messages, s.channel, Site::fast());
    again->start();
    QTRY_COMPARE(codes(s.events()),
                 (QStringList{u"104/"_s, u"020/Alpha"_s, u"105/"_s, u"102/"_s, u"021/Alpha"_s}));
    // The reloaded event still finds Alpha's phone through the device tables.
    QCOMPARE(json(s.events().last().payload).value(u"phone"_s).toString(), u"0888000001"_s);
    again->stop();
}

void TestSitePublisher::connects_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("v5");
    QTest::newRow("plain, MQTT 3.1.1") << u"plain"_s << false;
    QTest::newRow("plain, MQTT 5") << u"plain"_s << true;
    QTest::newRow("TLS, authority file") << u"tls-ca"_s << false;
    QTest::newRow("TLS, system authorities") << u"tls-system"_s << true;
    QTest::newRow("user and password") << u"login"_s << false;
}

void TestSitePublisher::connects()
{
    QFETCH(QString, kind);
    QFETCH(bool, v5);
    Site s(m_broker, u"connects-"_s + kind);
    // Picks the MQTT version used for the connection.
    s.settings.protocol = v5 ? MqttSettings::Protocol::V5 : MqttSettings::Protocol::V311;
    QString password;
    if (kind.startsWith(u"tls"_s)) {
        s.settings.host = u"localhost"_s;
        s.settings.port = m_broker.tlsPort;
        s.settings.tls = true;
        // tls-ca gives the authority file in the settings. tls-system leaves caFile empty and
        // points the OpenSSL SSL_CERT_FILE variable at the broker's authority, so the system trust
        // lookup finds it.
        if (kind == u"tls-ca"_s)
            s.settings.caFile = m_broker.caFile();
        else
            qputenv("SSL_CERT_FILE", m_broker.caFile().toLocal8Bit());
    } else if (kind == u"login"_s) {
        s.settings.port = m_broker.authPort;
        s.settings.user = QString::fromLatin1(MosquittoBroker::kUser);
        password = QString::fromLatin1(MosquittoBroker::kPassword);
    }
    const bool ok = s.startConnected(password);
    // Unset before QVERIFY, because a failing QVERIFY returns at once and would leave the variable
    // set for later cases.
    qunsetenv("SSL_CERT_FILE");
    QVERIFY(ok);
    // A successful connect reports nothing.
    QVERIFY(s.reports.isEmpty());
}

void TestSitePublisher::faultsToldOncePerCause_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("holder");
    // The port column names a broker port by kind; "free" is a port with nothing listening.
    QTest::newRow("nothing listening") << u"127.0.0.1"_s << u"free"_s << false << QString()
                                       << QString() << u"lblstrMqttUnreachable"_s;
    // Names under .invalid never resolve, so the failed lookup is reported as unreachable.
    QTest::newRow("unknown host") << u"broker.invalid"_s << u"plain"_s << false << QString()
                                  << QString() << u"lblstrMqttUnreachable"_s;
    // The broker's own TLS port, but trusting a different authority, so certificate checking
    // fails.
    QTest::newRow("TLS, other authority")
        << u"localhost"_s << u"tls-other"_s << true << QString() << QString() << u"lblstrMqttTls"_s;
    // A TLS handshake with a plain listener fails as a TLS fault, not as unreachable.
    QTest::newRow("TLS to a plain port")
        << u"localhost"_s << u"plain"_s << true << QString() << QString() << u"lblstrMqttTls"_s;
    QTest::newRow("wrong password")
        << u"127.0.0.1"_s << u"auth"_s << false << u"site"_s << u"not it"_s << u"lblstrMqttLogin"_s;
    QTest::newRow("no user where one is wanted")
        << u"127.0.0.1"_s << u"auth"_s << false << QString() << QString() << u"lblstrMqttLogin"_s;
}

void TestSitePublisher::faultsToldOncePerCause()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, tls);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, holder);
    Site s(m_broker, u"faults"_s);
    s.settings.host = host;
    s.settings.port = port == u"free"_s    ? MosquittoBroker::freePort()
                      : port == u"auth"_s  ? m_broker.authPort
                      : port == u"plain"_s ? m_broker.plainPort
                                           : m_broker.tlsPort;
    s.settings.tls = tls;
    // Every row except tls-other gets the broker's own authority, so only that row fails on trust.
    s.settings.caFile = port == u"tls-other"_s ? m_broker.otherCaFile() : m_broker.caFile();
    s.settings.user = user;
    s.make(password);
    s.publisher->start();
    QTRY_COMPARE(s.reports.size(), 1);
    const QString message = s.reports.first().first().toString();
    QVERIFY2(message.startsWith(s.f.messages.text(holder)), qPrintable(message));
    QVERIFY(message.endsWith(host + u':' + QString::number(s.settings.port)));
    // Several more attempts (every 100 to 400 ms) tell nothing new.
    QTest::qWait(1500);
    QCOMPARE(s.reports.size(), 1);
    // The operator message must never contain the password.
    if (!password.isEmpty())
        QVERIFY(!message.contains(password));
}

void TestSitePublisher::slowBrokerTold()
{
    Site s(m_broker, u"slow"_s);
    QVERIFY(s.reader.start(m_broker.plainPort, s.topic(u"event"_s), u"r-slow"_s));
    QVERIFY(s.startConnected());
    // While the broker is paused, the event's publish is expected to stay unanswered past
    // slowAfterMs, 500 ms in fast(), which gives the one report.
    m_broker.pause();
    s.f.log.AddToLog(u"104");
    QTRY_COMPARE(s.reports.size(), 1);
    m_broker.resume();
    QVERIFY(s.reports.first().first().toString().startsWith(s.f.messages.text(u"lblstrMqttSlow")));
    // After the resume, the event still arrives, exactly once.
    QTRY_COMPARE(codes(s.events()), QStringList{u"104/"_s});
    s.publisher->stop();
}

void TestSitePublisher::homeAssistantDiscovery()
{
    // The site name has a space and non-ASCII letters. The discovery device name must keep it as
    // written.
    Site s(m_broker, u"Сграда 12"_s);
    s.settings.homeAssistant = true;
    MqttReader ha;
    QVERIFY(ha.start(m_broker.plainPort, u"homeassistant/#"_s, u"r-ha"_s));
    QVERIFY(s.startConnected());
    // 4 site-level configurations plus 2 for each of the 2 devices, 8 messages in all.
    QTRY_COMPARE(ha.messages().size(), 4 + 2 * 2);
    QString betaComm;
    bool gsmSeen = false;
    for (const MqttReader::Message &m : ha.messages()) {
        const QJsonObject config = json(m.payload);
        QCOMPARE(config.value(u"device"_s).toObject().value(u"name"_s).toString(), u"Сграда 12"_s);
        QCOMPARE(config.value(u"availability_topic"_s).toString(), s.topic(u"online"_s));
        // Beta's communication sensor reads Beta's device topic and is marked as a problem sensor.
        if (config.value(u"name"_s).toString() == u"Beta communication"_s) {
            betaComm = m.topic;
            QCOMPARE(config.value(u"state_topic"_s).toString(), s.topic(u"device/0888000002"_s));
            QCOMPARE(config.value(u"device_class"_s).toString(), u"problem"_s);
        }
        // The link's sensor reads the boolean, which does not change with the language.
        if (config.value(u"name"_s).toString() == u"GSM"_s) {
            gsmSeen = true;
            QCOMPARE(config.value(u"state_topic"_s).toString(), s.topic(u"state"_s));
            QVERIFY(
                config.value(u"value_template"_s).toString().contains(u"value_json.gsm_ready"_s));
        }
    }
    QVERIFY(gsmSeen);
    QVERIFY(betaComm.startsWith(u"homeassistant/binary_sensor/varnel_"_s));
    // Gone from the Device table, gone from Home Assistant.
    s.f.setDevices({{u"Alpha"_s, u"0888000001"_s, {}, {}}});
    // An empty config payload clears Beta's sensor. Alpha's configurations are not checked here.
    QTRY_COMPARE(ha.last(betaComm)->payload, QByteArray());
    s.publisher->stop();
}

QTEST_GUILESS_MAIN(TestSitePublisher)
#include "tst_sitepublisher.moc"
