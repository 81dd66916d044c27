// The real console with two lamps of one name, mailing a real mail server and publishing to a
// real broker: a low battery of either lamp is told with that lamp's own phone, in the mail, the
// event and the device topics.
#include "config/IniFile.h"
#include "support/MosquittoBroker.h"
#include "support/MqttReader.h"
#include "support/SiteTables.h"
#include "support/SmtpServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two lamps that share one name, so a lookup by name alone would find only the first.
const SiteTables kSite{2, u"Стълбище"_s};
constexpr int kBatchWaitMs = 100000; // the mail's burst window of 60 s, and room for a slow build

// An invalid or non-object payload yields an empty object, so the lookups below read missing keys
// as false or an empty string instead of failing.
QJsonObject json(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// False until a message has arrived on that phone's device topic, and also when its battery_low
// key is absent or not true.
bool batteryLow(const MqttReader &reader, const QString &phone)
{
    const auto last = reader.last(u"varnel/names/device/"_s + phone);
    return last && json(last->payload).value(u"battery_low"_s).toBool();
}

} // namespace

class TestSharedNamesEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void eachLampByItsPhone();
};

// The broker and mail server come up first, then the folder and settings, the reader, the modem
// simulator and last the console, so nothing the console sends is lost.
void TestSharedNamesEndToEnd::eachLampByItsPhone()
{
    MosquittoBroker broker;
    QVERIFY(broker.setUp());
    SmtpServer mail({});
    QVERIFY2(mail.start(), qPrintable(mail.error()));

    QTemporaryDir folder;
    QTemporaryDir home;
    const QDir dir(folder.path());
    const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");
    QVERIFY(QFile::copy(bin + u"/varnel"_s, dir.filePath(u"varnel"_s)));
    kSite.write(dir);
    QVERIFY(dir.mkpath(u"ports"_s));
    QVERIFY(QDir(home.path()).mkpath(u"runtime"_s));
    // The runtime folder is owner-only, as in the other console tests, and lies under this test's
    // own home.
    QFile::setPermissions(home.path() + u"/runtime"_s,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        IniFile ini(dir.filePath(u"varnel.ini"_s));
        ini.writeInteger(u"Port", u"COM", 1);
        ini.writeBool(u"Settings", u"Backup", false);
        ini.writeBool(u"Alerts", u"Enabled", true);
        ini.writeText(u"Alerts", u"SmtpHost", u"127.0.0.1");
        ini.writeInteger(u"Alerts", u"SmtpPort", mail.port());
        ini.writeText(u"Alerts", u"Security", u"none");
        ini.writeText(u"Alerts", u"From", u"varnel@example.org");
        ini.writeText(u"Alerts", u"To", u"maint@example.org");
        ini.writeBool(u"Mqtt", u"Enabled", true);
        ini.writeText(u"Mqtt", u"Host", u"127.0.0.1");
        ini.writeInteger(u"Mqtt", u"Port", broker.plainPort);
        ini.writeText(u"Mqtt", u"Site", u"names");
    }
    MqttReader reader;
    // Subscribed before the console starts, so its first state and events are kept.
    QVERIFY(reader.start(broker.plainPort, u"varnel/names/#"_s, u"r-names-e2e"_s));

    QProcess simulator;
    // The simulator makes ports/COM1, the port that COM 1 in the settings names; the console
    // starts only once that path exists.
    simulator.start(bin + u"/varnel-modem-sim"_s, {u"--link"_s, dir.filePath(u"ports/COM1"_s)});
    QVERIFY(simulator.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(u"ports/COM1"_s)), 5000);
    QProcess console;
    console.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, home.path() + u"/runtime"_s);
    console.setProcessEnvironment(env);
    console.start(dir.filePath(u"varnel"_s), {});
    QVERIFY(console.waitForStarted(5000));
    // A state message first, then one whose link is connected: the modem is answering.
    QTRY_VERIFY_WITH_TIMEOUT(reader.last(u"varnel/names/state"_s).has_value(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(
        json(reader.last(u"varnel/names/state"_s)->payload).value(u"link"_s).toString(),
        u"connected"_s, 15000);

    // The lower lamp reports: the first lamp of that name is the one a lookup by name finds.
    simulator.write("sms +359" + kSite.phone(1).mid(1).toLatin1() + " 020\n");
    // The message carries phone(1) with its first character replaced by +359, so a phone
    // 0888123456 goes out as +359888123456.
    QTRY_VERIFY_WITH_TIMEOUT(batteryLow(reader, kSite.phone(1)), 15000);
    QStringList phones;
    // Rebuilt on each try, since the retry re-runs the whole expression.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            phones.clear();
            for (const MqttReader::Message &m : reader.on(u"varnel/names/event"_s)) {
                if (json(m.payload).value(u"code"_s).toString() == u"020"_s)
                    phones << json(m.payload).value(u"phone"_s).toString();
            }
            return !phones.isEmpty();
        }(),
        15000);
    // Exactly one low-battery event, and it names the lamp that sent it, not the first of that
    // name.
    QCOMPARE(phones, QStringList{kSite.phone(1)});
    QVERIFY(!batteryLow(reader, kSite.phone(0)));
    // Mail is sent in batches, so this wait covers a whole burst window.
    QTRY_VERIFY_WITH_TIMEOUT(!mail.messages().isEmpty(), kBatchWaitMs);
    const QString body = mail.messages().first().value(u"body"_s).toString();
    // The body names the lamp as name, comma, its own phone, comma.
    QVERIFY2(body.contains(kSite.sharedName + u", "_s + kSite.phone(1) + u", "_s),
             qPrintable(body));
    QVERIFY2(!body.contains(kSite.phone(0)), qPrintable(body));

    console.terminate();
    QVERIFY(console.waitForFinished(15000));
    // The simulator's input is closed before it is ended; its exit is not checked.
    simulator.closeWriteChannel();
    simulator.terminate();
    simulator.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestSharedNamesEndToEnd)
#include "tst_sharednames_e2e.moc"
