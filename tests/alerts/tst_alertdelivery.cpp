/*
 * Drives AlertCenter end to end against a local SmtpServer: events, test summaries, link losses,
 * operator reports and the digest go in, and the server's recorded messages, the outbox folder and
 * the channel's reports are checked. Site gathers the fixtures on temporary folders with a
 * ManualClock fixed at kNow, and its quick timing shortens the batch window, retries and answer
 * time-outs so each case ends in seconds. Each test starts the server, builds a center, hands it
 * settings with apply and only then calls start; sendTest tries given settings apart from those in
 * force. Other cases cover restarts over one outbox, shutdown while sending, and passwords kept by
 * SecretAccount in a SecretStore.
 */
#include "alerts/AlertCenter.h"
#include "alerts/AlertOutbox.h"
#include "common/OperatorChannel.h"
#include "config/IniFile.h"
#include "config/SecretAccount.h"
#include "config/SecretStore.h"
#include "i18n/MessageCatalogue.h"
#include "supervision/DeviceTables.h"
#include "supervision/RecordedEvent.h"
#include "supervision/TestSummary.h"
#include "support/ManualClock.h"
#include "support/SmtpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// All times in the tables and expected texts are this value or offsets from it.
constexpr qint64 kNow = 1710000000; // a Unix time of the console's clock

// One per kinds row, choosing which entry point of the center the row drives.
enum class Trigger { LowBattery, BatteryRestored, TestFailed, LinkLost, ConsoleError, Digest };

// Everything an AlertCenter needs, on real folders, with short waits.
struct Site
{
    // The program folder; the outbox and the ini file are placed under it.
    QTemporaryDir program;
    QTemporaryDir working;
    // A fixed clock, so formatted times in the expected body lines are the same on every run.
    ManualClock clock{kNow};
    MessageCatalogue messages;
    // Where the center and the other parts report to the operator; Site's constructor collects
    // each report into reports.
    OperatorChannel channel;
    // Members are built in declaration order, so the clock, both folders and the channel exist
    // before tables takes them.
    DeviceTables tables{clock, program.path(), working.path(), channel};
    QStringList reports;

    Site()
    {
        // The channel itself is the context, so the connection lives as long as Site.
        QObject::connect(&channel, &OperatorChannel::reported, &channel,
                         [this](const QString &text) { reports.append(text); });
        Table &devices = tables.devices();
        // Rows 1 to 3 are filled below; row 0 is left as it is.
        devices.setRows(4);
        const QStringList names{u"Коридор 1"_s, u"Стълбище"_s, u"Lamp C"_s};
        for (int row = 1; row <= 3; ++row) {
            devices.setInt(DeviceTables::kDeviceNumber, row, row);
            devices.setCell(DeviceTables::kDeviceName, row, names[row - 1]);
            devices.setCell(DeviceTables::kDevicePhone, row, u"088800000"_s + QString::number(row));
        }
        // Row 2 gets a status time an hour before kNow and row 3 a battery time two hours before;
        // the digest row expects these two devices with those times.
        devices.setInt(DeviceTables::kDeviceStatus, 2, qint32(kNow - 3600));
        devices.setInt(DeviceTables::kDeviceBattery, 3, qint32(kNow - 7200));
    }

    // Under the program folder, so the password searches in transports and passwordFromTheStore
    // also cover the outbox files.
    QString outbox() const { return QDir(program.path()).filePath(u"outbox"_s); }

    // Wires operator reports to onOperatorReported, so an error reported on the channel becomes a
    // console-error alert, as the ConsoleError row relies on. Destroying the returned pointer is
    // the center's shutdown, which several tests trigger by scope or reset.
    std::unique_ptr<AlertCenter> center(AlertCenter::Timing timing = quick())
    {
        auto c = std::make_unique<AlertCenter>(outbox(), messages, clock, tables, channel, timing);
        QObject::connect(&channel, &OperatorChannel::reported, c.get(),
                         &AlertCenter::onOperatorReported);
        return c;
    }

    static AlertCenter::Timing quick()
    {
        AlertCenter::Timing t;
        // A 300 ms batch window; retries start at 200 ms and grow to at most 400 ms.
        t.batchWindowMs = 300;
        t.delivery.firstRetryMs = 200;
        t.delivery.longestRetryMs = 400;
        // Answer time-outs in ms; exitCutsShortAServerThatHoldsTheMessage empties this list to get
        // the real ones.
        t.delivery.timeouts = {3000, 2000, 2000, 20000};
        return t;
    }

    // The event the Event log passes on about the lamp at row.
    RecordedEvent about(const QString &code, int row) const
    {
        // Name, phone and row come from the tables, so the alert lists the device exactly as the
        // device table has it.
        const EventDevice lamp = tables.eventDevice(row);
        return {kNow, code, lamp.name, {}, lamp.phone, lamp.row, 0};
    }

    // Counts only .alert files, so .damaged files do not count; a folder not yet made gives 0.
    int queued() const { return int(QDir(outbox()).entryList({u"*.alert"_s}, QDir::Files).size()); }
};

// A plain local server on port, enabled with no encryption, two recipients in one comma-separated
// string that kinds expects split into two, and a one-minute link-lost limit.
AlertSettings settingsFor(int port)
{
    AlertSettings s;
    s.enabled = true;
    s.host = u"127.0.0.1"_s;
    s.port = port;
    s.security = AlertSettings::Security::None;
    s.from = u"varnel@example.org"_s;
    s.to = u"maint@example.org, duty@example.org"_s;
    s.linkLostMinutes = 1;
    return s;
}

// Non-ASCII, so every subject it enters has to be encoded.
const QString kSite = u"Сграда Б"_s;

// Hands the center what the account has in force, as the console does.
void follow(SecretAccount<AlertSettings> &account, AlertCenter &center)
{
    // A saved or loaded account reaches the center only through this connection, with the
    // account's settings and password; the center is the context, so the connection ends with it.
    QObject::connect(&account, &SecretAccountBase::changed, &center, [&account, &center] {
        center.apply(account.settings(), account.password(), kSite);
    });
}
// The error text the console-error row reports on the channel.
const QString kFullDisk = u"Cannot create file \"/x/Log.dbt\". No space left on device"_s;

} // namespace

class TestAlertDelivery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kinds_data();
    void kinds();
    void burstIsOneMessage();
    void serverDownThenUp();
    void queuedAcrossRestartsDeliveredOnce();
    void closingLosesNothingHandedOn();
    void transports_data();
    void transports();
    void hangingServerLeavesTheWindowThreadFree();
    void exitCutsShortAServerThatHoldsTheMessage();
    void passwordFromTheStore();
    void offSendsOnlyTheTestMessage();
    void passwordFileOthersCanRead();

private:
    // Holds the certificate and key made once in initTestCase for all TLS cases; m_cert also
    // serves as the CA file when a row trusts it.
    QTemporaryDir m_certs;
    QString m_cert;
    QString m_key;
};

void TestAlertDelivery::initTestCase()
{
    QVERIFY(m_certs.isValid());
    QVERIFY(SmtpServer::makeCertificate(m_certs.path(), &m_cert, &m_key));
}

void TestAlertDelivery::kinds_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<QString>("what");
    // The columns are the row's entry point, the subject text after the site, and lines the body
    // must contain.
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("low battery") << int(Trigger::LowBattery) << u"Ниско батерийно захранване"_s
                                 << QStringList{u"Коридор 1, 0888000001, 09.03.2024 16:00"_s};
    QTest::newRow("battery restored")
        << int(Trigger::BatteryRestored) << u"Възстановено батерийно захранване"_s
        << QStringList{u"Стълбище, 0888000002, 09.03.2024 16:00"_s};
    // The failed count 2 agrees both with tested minus passed and with the two listed failures,
    // each shown on its own line.
    QTest::newRow("test failed")
        << int(Trigger::TestFailed) << u"Неуспешни устройства при периодичен тест"_s
        << QStringList{u"Тествани: 3"_s,
                       u"Успешни: 1"_s,
                       u"Неуспешни: 2"_s,
                       u"Начало: 09.03.2024 16:00"_s,
                       u"Стълбище, 0888000002: не отговори или отговори с повреда"_s,
                       u"Lamp C, 0888000003: не отговори или отговори с повреда"_s};
    QTest::newRow("link lost") << int(Trigger::LinkLost) << u"Няма връзка с GSM модула"_s
                               << QStringList{
                                      u"09.03.2024 16:00  контролерът изчезна от порта си"_s};
    QTest::newRow("console error") << int(Trigger::ConsoleError) << u"Грешка в конзолата"_s
                                   << QStringList{u"09.03.2024 16:00  "_s + kFullDisk};
    // The digest lists the devices that have a status or battery time, rows 2 and 3 of Site, each
    // with that time.
    QTest::newRow("digest") << int(Trigger::Digest) << u"Дневен отчет"_s
                            << QStringList{u"Стълбище, 0888000002, 09.03.2024 15:00"_s,
                                           u"Lamp C, 0888000003, 09.03.2024 14:00"_s};
}

void TestAlertDelivery::kinds()
{
    QFETCH(int, trigger);
    QFETCH(QString, what);
    QFETCH(QStringList, lines);

    // Default options: a plain server that accepts what it is sent.
    SmtpServer server({});
    QVERIFY2(server.start(), qPrintable(server.error()));
    Site site;
    auto center = site.center();
    // Applied with no password, before start.
    center->apply(settingsFor(server.port()), QString(), kSite);
    center->start();

    switch (Trigger(trigger)) {
    case Trigger::LowBattery:
        // Code 020 on row 1 gives the low-battery alert and 021 on row 2 the restored one, as the
        // rows' subjects show.
        center->onEventRecorded(site.about(u"020"_s, 1));
        break;
    case Trigger::BatteryRestored:
        center->onEventRecorded(site.about(u"021"_s, 2));
        break;
    case Trigger::TestFailed: {
        TestSummary summary;
        summary.start = kNow;
        summary.end = kNow + 200;
        summary.tested = 3;
        summary.passed = 1;
        summary.failures = {{u"Стълбище"_s, u"0888000002"_s}, {u"Lamp C"_s, u"0888000003"_s}};
        center->onTestConcluded(summary);
        break;
    }
    case Trigger::LinkLost:
        center->onLinkLost(kNow, u"контролерът изчезна от порта си"_s);
        break;
    case Trigger::ConsoleError:
        // Reported on the channel, not called on the center: Site::center's connection carries it
        // to onOperatorReported.
        site.channel.report(kFullDisk);
        break;
    case Trigger::Digest:
        center->sendDigest();
        break;
    }

    // The batch window and sending run on timers, so the check polls for up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 20000);
    const QJsonObject mail = server.messages().first();
    QCOMPARE(mail.value(u"subject"_s).toString(), u"[Varnel] "_s + kSite + u": "_s + what);
    QCOMPARE(mail.value(u"from"_s).toString(), u"varnel@example.org"_s);
    QCOMPARE(mail.value(u"to"_s).toArray(),
             QJsonArray({u"maint@example.org"_s, u"duty@example.org"_s}));
    QCOMPARE(mail.value(u"content_type"_s).toString(), u"text/plain"_s);
    QCOMPARE(mail.value(u"charset"_s).toString(), u"utf-8"_s);
    const QStringList body = mail.value(u"body"_s).toString().split(u"\r\n"_s);
    for (const QString &line : lines)
        QVERIFY2(body.contains(line), qPrintable(line + u" in:\n"_s + body.join(u'\n')));
    // A delivered alert leaves the outbox and is no message to the operator.
    QTRY_COMPARE(site.queued(), 0);
    // The only report is the console error the test made itself; a delivered alert adds none.
    QCOMPARE(site.reports.size(), trigger == int(Trigger::ConsoleError) ? 1 : 0);
}

void TestAlertDelivery::burstIsOneMessage()
{
    SmtpServer server({});
    QVERIFY2(server.start(), qPrintable(server.error()));
    Site site;
    Table &devices = site.tables.devices();
    // 51 rows, with devices in rows 1 to 50, each with a distinct phone.
    devices.setRows(51);
    for (int row = 1; row <= 50; ++row) {
        devices.setCell(DeviceTables::kDeviceName, row, u"Lamp "_s + QString::number(row));
        devices.setCell(DeviceTables::kDevicePhone, row, u"08880"_s + QString::number(10000 + row));
    }
    AlertCenter::Timing timing = Site::quick();
    // Two seconds, so all 51 events fall inside the window opened by the first.
    timing.batchWindowMs = 2000;
    auto center = site.center(timing);
    center->apply(settingsFor(server.port()), QString(), kSite);
    center->start();
    // Fifty low-battery events and one restored event: two kinds, so two messages however many
    // events there are.
    for (int row = 1; row <= 50; ++row)
        center->onEventRecorded(site.about(u"020"_s, row));
    center->onEventRecorded(site.about(u"021"_s, 7));

    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 2, 20000);
    // Waits past the window's length to catch a late third message.
    QTest::qWait(2500); // a third message would have come by now
    QCOMPARE(server.messages().size(), 2);
    QJsonObject low = server.messages()[0];
    // The two messages may arrive in either order, so the low-battery one is picked by its
    // subject.
    if (!low.value(u"subject"_s).toString().contains(u"Ниско"_s))
        low = server.messages()[1];
    QCOMPARE(low.value(u"subject"_s).toString(),
             u"[Varnel] "_s + kSite + u": Ниско батерийно захранване (50)"_s);
    const QString body = low.value(u"body"_s).toString();
    for (int row = 1; row <= 50; ++row) {
        const QString line = u"Lamp %1, 08880%2, 09.03.2024 16:00\r\n"_s.arg(row).arg(10000 + row);
        // Exactly once each: merged into one list, never repeated.
        QVERIFY2(body.count(line) == 1, qPrintable(line));
    }
}

void TestAlertDelivery::serverDownThenUp()
{
    SmtpServer server({});
    QVERIFY2(server.start(), qPrintable(server.error()));
    // Started and stopped to get a port on which nothing listens.
    server.stop();
    Site site;
    auto center = site.center();
    QSignalSpy delivered(center.get(), &AlertCenter::delivered);
    center->apply(settingsFor(server.port()), QString(), kSite);
    center->start();
    center->onEventRecorded(site.about(u"020"_s, 1));

    // Refused connections, retried: said once, and the alert stays on disk.
    QTRY_COMPARE_WITH_TIMEOUT(site.reports.size(), 1, 20000);
    // The report begins with the catalogue's no-connection text.
    QVERIFY2(site.reports.first().startsWith(u"Няма връзка с пощенския сървър"_s),
             qPrintable(site.reports.first()));
    // Retries run every 200 to 400 ms during this wait, so still one report afterwards shows a
    // failure is reported once, not once per retry.
    QTest::qWait(1500);
    QCOMPARE(site.reports.size(), 1);
    QCOMPARE(site.queued(), 1);
    QCOMPARE(delivered.size(), 0);

    // The same port again; a pending retry delivers without any new event.
    QVERIFY2(server.start(), qPrintable(server.error()));
    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 20000);
    QTRY_COMPARE(delivered.size(), 1);
    // Delivered means removed from the outbox.
    QCOMPARE(site.queued(), 0);
}

void TestAlertDelivery::queuedAcrossRestartsDeliveredOnce()
{
    SmtpServer server({});
    QVERIFY2(server.start(), qPrintable(server.error()));
    server.stop();
    Site site;
    QString id;
    {
        // First run: the server is down, so the alert is filed and left on disk when the center is
        // destroyed at the block's end.
        auto center = site.center();
        center->apply(settingsFor(server.port()), QString(), kSite);
        center->start();
        center->onEventRecorded(site.about(u"020"_s, 1));
        QTRY_COMPARE_WITH_TIMEOUT(site.reports.size(), 1, 20000);
        const QStringList files = QDir(site.outbox()).entryList({u"*.alert"_s}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // chopped(6) drops the .alert suffix, leaving the entry id that becomes the Message-ID.
        id = files.first().chopped(6);
    }
    QVERIFY2(server.start(), qPrintable(server.error()));
    // Two more runs over the same outbox: the first must deliver and remove the file, the second
    // must find nothing to send.
    for (int run = 0; run < 2; ++run) {
        auto center = site.center();
        QSignalSpy delivered(center.get(), &AlertCenter::delivered);
        center->apply(settingsFor(server.port()), QString(), kSite);
        center->start();
        if (run == 0)
            QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, 20000);
        else
            QTest::qWait(1000);
    }
    QCOMPARE(server.messages().size(), 1);
    // The Message-ID carries the first run's id, so what was sent is the alert filed before the
    // restart.
    QCOMPARE(server.messages().first().value(u"message_id"_s).toString(),
             u"<"_s + id + u"@varnel>"_s);
    QCOMPARE(site.queued(), 0);
}

void TestAlertDelivery::closingLosesNothingHandedOn()
{
    Site site;
    {
        auto center = site.center();
        center->apply(settingsFor(9), QString(), kSite); // nothing listens: nothing is sent
        center->start();
        // A hundred test summaries, each a message of its own, since a failed test is not batched.
        for (int i = 0; i < 100; ++i) {
            TestSummary summary;
            summary.failures = {{u"Lamp "_s + QString::number(i), u"0888000001"_s}};
            center->onTestConcluded(summary);
        }
    } // closed at once, with the writes still queued for the outbox's worker
    // Destroying the center lets the outbox finish its writes, so all hundred files are there.
    QCOMPARE(site.queued(), 100);
}

void TestAlertDelivery::transports_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("security");
    QTest::addColumn<bool>("trustCa");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("to");
    // The server's mode, the security used, whether the self-made certificate is trusted, the
    // password typed, the recipients, and the start of the expected answer.
    QTest::addColumn<QString>("answer");

    const int none = int(AlertSettings::Security::None);
    const int starttls = int(AlertSettings::Security::StartTls);
    const int tls = int(AlertSettings::Security::Tls);
    const QString to = u"maint@example.org"_s;
    // The password the TLS server modes are set up with in transports.
    const QString good = u"Tr0ub4dor&3"_s;
    QTest::newRow("starttls, auth") << u"starttls"_s << starttls << true << good << to
                                    << u"Пощенският сървър прие съобщението: 250"_s;
    QTest::newRow("implicit tls, auth")
        << u"tls"_s << tls << true << good << to << u"Пощенският сървър прие съобщението: 250"_s;
    // Without the certificate as CA the secure connection fails.
    QTest::newRow("certificate not trusted") << u"starttls"_s << starttls << false << good << to
                                             << u"Неуспешна защитена връзка с пощенския сървър"_s;
    QTest::newRow("wrong password") << u"starttls"_s << starttls << true << u"wrong"_s << to
                                    << u"Пощенският сървър отказа потребителя или паролата"_s;
    QTest::newRow("recipient refused")
        << u"plain"_s << none << false << QString() << u"refused@example.org"_s
        << u"Пощенският сървър отказа получател или подател"_s;
    QTest::newRow("garbage") << u"garbage"_s << none << false << QString() << to
                             << u"Неразбираем отговор от пощенския сървър"_s;
    // A line without a reply code: told as such at once, not after the answer's time-out.
    QTest::newRow("no reply code") << u"nocode"_s << none << false << QString() << to
                                   << u"Неразбираем отговор от пощенския сървър"_s;
    // The bad address is named in the answer.
    QTest::newRow("malformed address")
        << u"plain"_s << none << false << QString() << u"maint@exa mple.org"_s
        << u"Невалидна настройка за известия: maint@exa mple.org"_s;
}

void TestAlertDelivery::transports()
{
    QFETCH(QString, mode);
    QFETCH(int, security);
    QFETCH(bool, trustCa);
    QFETCH(QString, password);
    QFETCH(QString, to);
    QFETCH(QString, answer);

    SmtpServer::Options options;
    options.mode = mode;
    // Only the TLS modes get a certificate and ask for a login.
    if (mode == u"starttls"_s || mode == u"tls"_s) {
        options.cert = m_cert;
        options.key = m_key;
        options.user = u"alerts"_s;
        options.password = u"Tr0ub4dor&3"_s;
    }
    SmtpServer server(options);
    QVERIFY2(server.start(), qPrintable(server.error()));
    Site site;
    auto center = site.center();
    QSignalSpy answered(center.get(), &AlertCenter::testAnswered);
    AlertSettings settings = settingsFor(server.port());
    settings.security = AlertSettings::Security(security);
    settings.to = to;
    if (!options.user.isEmpty())
        settings.user = options.user;
    // caFile points at the self-made certificate, so the server's certificate is trusted.
    if (trustCa)
        settings.caFile = m_cert;
    // The page's values are tried, not the ones in force, and kept nowhere.
    AlertSettings inForce = settingsFor(1);
    // The .invalid name cannot resolve, so anything sent with the in-force settings could never
    // arrive.
    inForce.host = u"in-force.invalid"_s;
    center->apply(inForce, QString(), kSite);
    center->start();
    // Tried with the settings and password given here, not those applied.
    center->sendTest(settings, password);

    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
    const QString text = answered.first().first().toString();
    QVERIFY2(text.startsWith(answer), qPrintable(text));
    // Only the rows whose expected answer is acceptance leave a message on the server.
    const bool accepted = answer.startsWith(u"Пощенският сървър прие"_s);
    QCOMPARE(server.messages().size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(server.messages().first().value(u"subject"_s).toString(),
                 u"[Varnel] "_s + kSite + u": Пробно съобщение"_s);
    }
    // A test message never enters the outbox: one that failed is not sent later. Its answer
    // is on the page, not in an error box.
    QCOMPARE(site.queued(), 0);
    QCOMPARE(site.reports, QStringList());
    // Trying the page's values did not replace the settings in force.
    QCOMPARE(center->settings(), inForce);
    // The password reaches no file of the program or working folder, and no message.
    if (!password.isEmpty()) {
        for (const QString &folder : {site.program.path(), site.working.path()}) {
            // Hidden files and subfolders are searched too, which takes in the outbox.
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(!file.readAll().contains(password.toUtf8()), qPrintable(file.fileName()));
            }
        }
        // Nor does the answer shown on the page hold it.
        QVERIFY(!text.contains(password));
    }
}

void TestAlertDelivery::hangingServerLeavesTheWindowThreadFree()
{
    SmtpServer::Options options;
    options.mode = u"hang"_s;
    SmtpServer server(options);
    QVERIFY2(server.start(), qPrintable(server.error()));
    Site site;
    auto center = site.center();
    QSignalSpy answered(center.get(), &AlertCenter::testAnswered);
    center->apply(settingsFor(server.port()), QString(), kSite);
    center->start();

    // The window thread's own timer keeps running while the server says nothing.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(50);
    // sendTest returns at once and the exchange goes on elsewhere, so the event loop keeps
    // turning.
    center->sendTest(settingsFor(server.port()), QString());
    // Ten ticks of 50 ms: at least half a second in which the window thread ran.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 10, 20000);
    // The server has said nothing, so no answer yet.
    QCOMPARE(answered.size(), 0);

    // The answer then comes from the quick timing's answer time-out.
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
    const QString text = answered.first().first().toString();
    QVERIFY2(text.startsWith(u"Пощенският сървър не отговори навреме"_s), qPrintable(text));
    QCOMPARE(site.queued(), 0);
}

void TestAlertDelivery::exitCutsShortAServerThatHoldsTheMessage()
{
    SmtpServer::Options options;
    // The server takes the message and holds it without answering.
    options.mode = u"hold"_s;
    SmtpServer server(options);
    QVERIFY2(server.start(), qPrintable(server.error()));
    Site site;
    // The time-outs a real site has: a minute for each answer.
    AlertCenter::Timing timing = Site::quick();
    timing.delivery.timeouts = {};
    auto center = site.center(timing);
    center->apply(settingsFor(server.port()), QString(), kSite);
    center->start();
    center->onEventRecorded(site.about(u"020"_s, 1));
    // held reaches 1 once the server has the message, so the center is mid-attempt when it is
    // destroyed.
    QTRY_COMPARE_WITH_TIMEOUT(server.held(), 1, 20000);

    // The exit is bounded: the console has five seconds for all its steps.
    QElapsedTimer exit;
    exit.start();
    // Destroying the center must abandon the attempt instead of waiting out a minute-long
    // time-out.
    center.reset();
    QVERIFY2(exit.elapsed() < 3000, qPrintable(QString::number(exit.elapsed())));
    // Not delivered: it waits in the outbox for the next start.
    QCOMPARE(site.queued(), 1);
}

void TestAlertDelivery::passwordFromTheStore()
{
    SmtpServer::Options options;
    options.mode = u"starttls"_s;
    options.cert = m_cert;
    options.key = m_key;
    options.user = u"alerts"_s;
    options.password = u"S3cret-for-the-relay"_s;
    SmtpServer server(options);
    QVERIFY2(server.start(), qPrintable(server.error()));
    Site site;
    QTemporaryDir config; // the user's configuration folder, apart from the program's
    // The file backend under a separate folder, so the password never lands in the program or
    // working folder searched at the end.
    SecretStore secrets(u"varnel"_s, QDir(config.path()).filePath(u"secrets"_s),
                        SecretStore::Backend::File);
    IniFile ini(QDir(site.program.path()).filePath(u"varnel.ini"_s));
    AlertSettings settings = settingsFor(server.port());
    settings.security = AlertSettings::Security::StartTls;
    settings.caFile = m_cert;
    settings.user = options.user;
    {
        // First run: save stores the settings and password, and changed hands them to the center
        // through follow.
        auto center = site.center();
        SecretAccount<AlertSettings> account(ini, secrets, site.channel, site.messages);
        follow(account, *center);
        QSignalSpy applied(&account, &SecretAccountBase::changed);
        account.save(settings, options.password);
        QVERIFY(applied.wait(5000));
    }
    // The next start reads it back from the store, and the server takes it.
    auto center = site.center();
    SecretAccount<AlertSettings> account(ini, secrets, site.channel, site.messages);
    follow(account, *center);
    QSignalSpy applied(&account, &SecretAccountBase::changed);
    QSignalSpy answered(center.get(), &AlertCenter::testAnswered);
    // load reads the settings back, and changed then hands the stored password to the center.
    account.load();
    QCOMPARE(account.settings(), settings);
    QVERIFY(applied.wait(5000));
    center->start();
    // No password typed on the page: the stored one goes.
    center->sendTest(settings, std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
    QVERIFY2(answered.first().first().toString().startsWith(u"Пощенският сървър прие"_s),
             qPrintable(answered.first().first().toString()));
    QCOMPARE(site.reports, QStringList());
    // No file of the program or working folder holds the password.
    for (const QString &folder : {site.program.path(), site.working.path()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(options.password.toUtf8()),
                     qPrintable(file.fileName()));
        }
    }
}

void TestAlertDelivery::offSendsOnlyTheTestMessage()
{
    SmtpServer server({});
    QVERIFY2(server.start(), qPrintable(server.error()));
    Site site;
    auto center = site.center();
    QSignalSpy answered(center.get(), &AlertCenter::testAnswered);
    // An alert queued while on stays queued once alerts are off.
    server.stop();
    center->apply(settingsFor(server.port()), QString(), kSite);
    center->start();
    center->onEventRecorded(site.about(u"020"_s, 1));
    QTRY_COMPARE_WITH_TIMEOUT(site.reports.size(), 1, 20000);
    // Off before the server is back: a retry still due from while it was on
    // could otherwise deliver the queued alert in between.
    AlertSettings off = settingsFor(server.port());
    off.enabled = false;
    // Applied before the server returns, as the comment above explains.
    center->apply(off, QString(), kSite);
    QVERIFY2(server.start(), qPrintable(server.error()));
    center->onEventRecorded(site.about(u"021"_s, 2)); // not filed while off
    // The test message still goes while alerts are off.
    center->sendTest(off, QString());
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
    QVERIFY2(answered.first().first().toString().startsWith(u"Пощенският сървър прие"_s),
             qPrintable(answered.first().first().toString()));
    // Gives a queued retry time to send, were one still running.
    QTest::qWait(1000);
    QCOMPARE(server.messages().size(), 1);
    QCOMPARE(server.messages().first().value(u"subject"_s).toString(),
             u"[Varnel] "_s + kSite + u": Пробно съобщение"_s);
    // One file: the alert filed while on; the one while off was never filed.
    QCOMPARE(site.queued(), 1);
}

void TestAlertDelivery::passwordFileOthersCanRead()
{
    Site site;
    QTemporaryDir config;
    const QString folder = QDir(config.path()).filePath(u"secrets"_s);
    SecretStore secrets(u"varnel"_s, folder, SecretStore::Backend::File);
    IniFile ini(QDir(site.program.path()).filePath(u"varnel.ini"_s));
    auto center = site.center();
    SecretAccount<AlertSettings> account(ini, secrets, site.channel, site.messages);
    follow(account, *center);
    QSignalSpy applied(&account, &SecretAccountBase::changed);
    // Port 25 on the local machine; no message is sent in this test.
    AlertSettings settings = settingsFor(25);
    settings.user = u"alerts"_s;
    account.save(settings, u"visible-to-all"_s);
    QVERIFY(applied.wait(5000));
    // The file backend keeps this account's password in a file named smtp in the store folder.
    const QString file = QDir(folder).filePath(u"smtp"_s);
    // Adds read for others to the owner's rights.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    // Loading again warns once, naming the file and not the password, and still ends in changed.
    account.load();
    QVERIFY(applied.wait(5000));
    QCOMPARE(site.reports.size(), 1);
    QVERIFY2(site.reports.first().startsWith(u"Файлът с паролата може да се чете от други"_s),
             qPrintable(site.reports.first()));
    QVERIFY(site.reports.first().endsWith(file));
    QVERIFY(!site.reports.first().contains(u"visible-to-all"_s));
}

QTEST_GUILESS_MAIN(TestAlertDelivery)
#include "tst_alertdelivery.moc"
