// The real console publishing to a real broker while the simulated controller feeds it SMS:
// what a site's reader sees from the start, through a broker that goes away, to a kill.
#include "support/MosquittoBroker.h"
#include "support/MqttReader.h"
#include "support/SiteTables.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const SiteTables kSite{5};

QJsonObject json(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// "code phone" of each SMS event the reader saw, in order.
QStringList smsEvents(const MqttReader &reader, const QString &topic)
{
    QStringList out;
    for (const MqttReader::Message &m : reader.on(topic)) {
        const QJsonObject e = json(m.payload);
        if (e.value(u"code"_s).toString().startsWith(u"02"_s))
            out << e.value(u"code"_s).toString() + u' ' + e.value(u"phone"_s).toString();
    }
    return out;
}

} // namespace

class TestMqttConsole : public QObject
{
    Q_OBJECT

private slots:
    void siteSeenFromTheBroker();
};

void TestMqttConsole::siteSeenFromTheBroker()
{
    MosquittoBroker broker;
    QVERIFY(broker.setUp());
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");
    QVERIFY(QFile::copy(bin + u"/varnel"_s, dir.filePath(u"varnel"_s)));
    {
        QFile ini(dir.filePath(u"varnel.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Port]\r\nCOM=1\r\n[Settings]\r\nBackup=0\r\n[Mqtt]\r\nEnabled=1\r\n"
                  "Host=127.0.0.1\r\nPort=" +
                  QByteArray::number(broker.plainPort) + "\r\nSite=app\r\n");
    }
    kSite.write(dir);
    QVERIFY(dir.mkpath(u"ports"_s));
    MqttReader reader;
    QVERIFY(reader.start(broker.plainPort, u"varnel/app/#"_s, u"r-app"_s));

    QProcess simulator;
    simulator.start(bin + u"/varnel-modem-sim"_s, {u"--link"_s, dir.filePath(u"ports/COM1"_s)});
    QVERIFY(simulator.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(u"ports/COM1"_s)), 5000);
    QProcess console;
    console.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    console.setProcessEnvironment(env);
    console.start(dir.filePath(u"varnel"_s), {});
    QVERIFY(console.waitForStarted(5000));

    // Present, connected to its controller, with its devices.
    QTRY_VERIFY_WITH_TIMEOUT(reader.last(u"varnel/app/online"_s).has_value(), 15000);
    QCOMPARE(reader.last(u"varnel/app/online"_s)->payload, "true"_ba);
    QTRY_COMPARE_WITH_TIMEOUT(
        json(reader.last(u"varnel/app/state"_s)->payload).value(u"link"_s).toString(),
        u"connected"_s, 15000);
    QCOMPARE(json(reader.last(u"varnel/app/state"_s)->payload).value(u"devices"_s).toInt(), 5);
    // The GSM status for machines: the simulated controller reports GSM ready (status byte 1).
    QTRY_COMPARE_WITH_TIMEOUT(
        json(reader.last(u"varnel/app/state"_s)->payload).value(u"gsm_ready"_s), QJsonValue(true),
        15000);
    QCOMPARE(json(reader.last(u"varnel/app/state"_s)->payload).value(u"gsm_status_code"_s),
             QJsonValue(1));
    // Any other byte is not ready, whatever its bit 0 says; the byte itself goes out as it came.
    simulator.write("status 03\n");
    QTRY_COMPARE_WITH_TIMEOUT(
        json(reader.last(u"varnel/app/state"_s)->payload).value(u"gsm_status_code"_s),
        QJsonValue(3), 15000);
    QCOMPARE(json(reader.last(u"varnel/app/state"_s)->payload).value(u"gsm_ready"_s),
             QJsonValue(false));
    simulator.write("status 01\n");
    QTRY_COMPARE_WITH_TIMEOUT(
        json(reader.last(u"varnel/app/state"_s)->payload).value(u"gsm_ready"_s), QJsonValue(true),
        15000);

    // A low-battery SMS: one event, and the device's own topic says so.
    simulator.write("sms +359" + kSite.phone(1).mid(1).toLatin1() + " 020\n");
    QTRY_COMPARE_WITH_TIMEOUT(smsEvents(reader, u"varnel/app/event"_s),
                              QStringList{u"020 "_s + kSite.phone(1)}, 5000);
    const QString device = u"varnel/app/device/"_s + kSite.phone(1);
    QTRY_VERIFY_WITH_TIMEOUT(json(reader.last(device)->payload).value(u"battery_low"_s).toBool(),
                             5000);

    // The broker goes away while SMS come in; back again, they follow in order.
    broker.stop();
    QStringList expected = smsEvents(reader, u"varnel/app/event"_s);
    for (int i = 2; i < 5; ++i) {
        simulator.write("sms +359" + kSite.phone(i).mid(1).toLatin1() + " 020\n");
        expected << u"020 "_s + kSite.phone(i);
    }
    simulator.write("sms +359" + kSite.phone(1).mid(1).toLatin1() + " 021\n");
    expected << u"021 "_s + kSite.phone(1);
    QTest::qWait(1500); // recorded by the console while nobody listens
    QVERIFY(broker.start());
    QTRY_COMPARE_WITH_TIMEOUT(smsEvents(reader, u"varnel/app/event"_s), expected, 30000);

    // Killed outright: the broker's last will says the site is gone.
    ::kill(pid_t(console.processId()), SIGKILL);
    QVERIFY(console.waitForFinished(10000));
    QTRY_COMPARE_WITH_TIMEOUT(reader.last(u"varnel/app/online"_s)->payload, "false"_ba, 15000);
    simulator.closeWriteChannel();
    simulator.terminate();
    simulator.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestMqttConsole)
#include "tst_mqttconsole.moc"
