// The broker's settings as the operator keeps them through the console's commands: the password
// from the secret store reaching a real broker that wants one, "Проверка" against it, values
// refused on save, the password nowhere in the console's own folders, and a password file the
// store refuses told to the operator.
#include "config/SecretStore.h"
#include "console/Console.h"
#include "modem/SteadyClock.h"
#include "support/ManualClock.h"
#include "support/MosquittoBroker.h"
#include "support/MqttReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600; // 12.03.2024 10:00:00
// The password that the test broker's authenticated port accepts.
const QString kPassword = QString::fromLatin1(MosquittoBroker::kPassword);

struct ConsoleSite
{
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    QTemporaryDir home; // the secret store's folder lives apart from both
    ManualClock clock{kNow};
    SteadyClock steady;
    std::unique_ptr<Console> console;
    QStringList errors;

    // Destroys the console before errors, which its report lambda appends to.
    ~ConsoleSite() { console.reset(); }

    // The secret store's folder, also given to the console as its secrets path;
    // valuesRefusedOnSave expects it to be absent until a password is saved.
    QString secretsDir() const { return home.filePath(u"secrets"_s); }

    void writeSettings(const QByteArray &text)
    {
        // The console loads varnel.ini from the program folder, so writing it before start() sets
        // what that run uses.
        QFile file(programDir.filePath(u"varnel.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray settingsText() const
    {
        QFile file(programDir.filePath(u"varnel.ini"_s));
        // An empty result when the file is missing, so comparing with an earlier read also covers
        // "still absent".
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A password the store keeps from before this run.
    bool storePassword(const QString &password)
    {
        // The file backend puts the password in a file under secretsDir, where the console's store
        // finds it at start.
        SecretStore store(u"varnel"_s, secretsDir(), SecretStore::Backend::File);
        QSignalSpy written(&store, &SecretStore::writeDone);
        store.write(MqttSettings::kPasswordAccount.toString(), password);
        // The write finishes asynchronously; it counts as done only if writeDone arrives within 5
        // s and the status in its second argument is Ok.
        return written.wait(5000) &&
               written.first().at(1).value<SecretStore::Result>().status == SecretStore::Status::Ok;
    }

    void start()
    {
        console.reset();
        Console::Intervals intervals;
        intervals.systemTickMs = 3600000;
        // Only the tick and the first backup are moved out of the way; supervision keeps its
        // default.
        intervals.firstBackupMs = 3600000;
        console = std::make_unique<Console>(
            Console::Paths{programDir.path(), workingDir.path(), u"varnel"_s, secretsDir(), false},
            clock, steady, intervals);
        QObject::connect(&console->operatorChannel(), &OperatorChannel::reported, console.get(),
                         [this](const QString &message) { errors << message; });
        console->start();
    }

    ConsoleCommands &commands() { return console->commands(); }
    QString text(QStringView holder) const { return console->messages().text(holder); }
};

QByteArray brokerSection(quint16 port, const QByteArray &site, bool withUser)
{
    return "[Mqtt]\r\nEnabled=1\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(port) +
           "\r\nSite=" + site + "\r\n" + (withUser ? "User=site\r\n" : "");
}

// Every file below folder that holds needle, as UTF-8 or UTF-16.
QStringList filesHolding(const QString &folder, const QString &needle)
{
    QStringList found;
    const QByteArray utf8 = needle.toUtf8();
    // The UTF-16 bytes in the machine's byte order, with the size in bytes rather than code units,
    // so a password stored as wide text is also found.
    const QByteArray utf16(reinterpret_cast<const char *>(needle.utf16()),
                           needle.size() * qsizetype(sizeof(char16_t)));
    // Hidden files and subfolders are searched too, and files that can't be opened are skipped.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        if (content.contains(utf8) || content.contains(utf16))
            found << file.fileName();
    }
    return found;
}

} // namespace

class TestMqttFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedPasswordAtStart_data();
    void storedPasswordAtStart();
    void savedPasswordInForceAndKeptApart();
    void testConnectionAnswers_data();
    void testConnectionAnswers();
    void valuesRefusedOnSave_data();
    void valuesRefusedOnSave();
    void refusedPasswordFile_data();
    void refusedPasswordFile();

private:
    MosquittoBroker m_broker;
};

void TestMqttFeed::initTestCase()
{
    // One broker serves every row of every test; its plain, auth and TLS ports are used
    // throughout.
    QVERIFY(m_broker.setUp());
}

void TestMqttFeed::storedPasswordAtStart_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << kPassword << true;
    QTest::newRow("wrong") << u"not it"_s << false;
}

void TestMqttFeed::storedPasswordAtStart()
{
    QFETCH(QString, stored);
    QFETCH(bool, accepted);
    // Each row publishes under its own site, so the reader's subscription sees only this row's
    // messages.
    const QByteArray site = "stored-" + QByteArray(QTest::currentDataTag());
    MqttReader reader;
    // The reader subscribes on the plain port before the console starts, while the console itself
    // is pointed at the auth port.
    QVERIFY(reader.start(m_broker.plainPort, u"varnel/"_s + QString::fromLatin1(site) + u"/#"_s,
                         QString::fromLatin1(site)));
    ConsoleSite s;
    s.writeSettings(brokerSection(m_broker.authPort, site, true));
    // The password is stored before start(), so the console reads it at start-up.
    QVERIFY(s.storePassword(stored));
    s.start();

    const QString online = u"varnel/"_s + QString::fromLatin1(site) + u"/online"_s;
    if (accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(reader.last(online) && reader.last(online)->payload == "true",
                                 10000);
        QCOMPARE(s.errors, QStringList());
        return;
    }
    // The refusal text is the holder's text followed by the broker's host:port.
    const QString refused =
        s.text(u"lblstrMqttLogin") + u"127.0.0.1:"_s + QString::number(m_broker.authPort);
    QTRY_COMPARE_WITH_TIMEOUT(s.errors, QStringList{refused}, 10000);
    // Tried again after 1 s and 2 s more: the operator has heard it once.
    QTest::qWait(3500);
    QCOMPARE(s.errors, QStringList{refused});
    // With the wrong password, nothing was ever published on the online topic.
    QVERIFY(!reader.last(online));
}

void TestMqttFeed::savedPasswordInForceAndKeptApart()
{
    MqttReader reader;
    QVERIFY(reader.start(m_broker.plainPort, u"varnel/saved/#"_s, u"saved"_s));
    ConsoleSite s;
    s.writeSettings(brokerSection(m_broker.authPort, "saved", true));
    // No password is stored yet, so the auth port refuses this first login.
    s.start();
    const QString refused =
        s.text(u"lblstrMqttLogin") + u"127.0.0.1:"_s + QString::number(m_broker.authPort);
    QTRY_COMPARE_WITH_TIMEOUT(s.errors, QStringList{refused}, 10000);

    // The page's OK with the password typed: in force at once.
    const MqttSettings settings = s.commands().mqttSettings();
    QCOMPARE(settings.user, u"site"_s);
    // Saving with the typed password succeeds and takes effect without a restart.
    QVERIFY(s.commands().saveMqttSettings(settings, kPassword));
    const QString online = u"varnel/saved/online"_s;
    QTRY_VERIFY_WITH_TIMEOUT(reader.last(online) && reader.last(online)->payload == "true", 10000);
    s.console->shutDown();
    // After shutDown the online topic reads false.
    QTRY_VERIFY_WITH_TIMEOUT(reader.last(online)->payload == "false", 5000);

    // The next run reads it from the store.
    s.errors.clear();
    s.start();
    QTRY_VERIFY_WITH_TIMEOUT(reader.last(online)->payload == "true", 10000);
    QCOMPARE(s.errors, QStringList());
    s.console->shutDown();

    // The settings file has content, so the searches below mean something.
    QVERIFY(!s.settingsText().isEmpty());
    // Neither the program folder nor the working folder holds the password in either encoding.
    QCOMPARE(filesHolding(s.programDir.path(), kPassword), QStringList());
    QCOMPARE(filesHolding(s.workingDir.path(), kPassword), QStringList());
    // Where it is kept instead.
    QCOMPARE(filesHolding(s.secretsDir(), kPassword).size(), 1);
}

void TestMqttFeed::testConnectionAnswers_data()
{
    QTest::addColumn<QString>("port"); // plain, auth, free, tls (the fixture's authority) or
                                       // tls-other (an authority that did not sign it)
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("withUser");
    QTest::addColumn<QString>("typed"); // "-": nothing typed, the stored one is used
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("namesBroker");
    QTest::newRow("reachable") << u"plain"_s << u"127.0.0.1"_s << false << u"-"_s
                               << u"lblstrMqttReached"_s << true;
    QTest::newRow("typed password")
        << u"auth"_s << u"127.0.0.1"_s << true << kPassword << u"lblstrMqttReached"_s << true;
    QTest::newRow("stored password")
        << u"auth"_s << u"127.0.0.1"_s << true << u"-"_s << u"lblstrMqttReached"_s << true;
    QTest::newRow("wrong password")
        << u"auth"_s << u"127.0.0.1"_s << true << u"wrong"_s << u"lblstrMqttLogin"_s << true;
    QTest::newRow("unreachable") << u"free"_s << u"127.0.0.1"_s << false << u"-"_s
                                 << u"lblstrMqttUnreachable"_s << true;
    QTest::newRow("tls") << u"tls"_s << u"127.0.0.1"_s << false << u"-"_s << u"lblstrMqttReached"_s
                         << true;
    QTest::newRow("tls, other authority")
        << u"tls-other"_s << u"127.0.0.1"_s << false << u"-"_s << u"lblstrMqttTls"_s << true;
    QTest::newRow("no host") << u"plain"_s << u"  "_s << false << u"-"_s
                             << u"lblstrMqttHostMissing"_s << false;
}

void TestMqttFeed::testConnectionAnswers()
{
    QFETCH(QString, port);
    QFETCH(QString, host);
    QFETCH(bool, withUser);
    QFETCH(QString, typed);
    QFETCH(QString, holder);
    QFETCH(bool, namesBroker);
    ConsoleSite s;
    // Publishing is off: the test needs nothing in force but the stored password.
    s.writeSettings("[Mqtt]\r\nEnabled=0\r\nUser=site\r\n");
    QVERIFY(s.storePassword(kPassword));
    s.start();
    const QByteArray before = s.settingsText();

    MqttSettings tried;
    tried.host = host;
    // Both tls rows use the TLS port; "free" gets a port the fixture hands out as free, which the
    // unreachable row expects.
    tried.port = port == u"plain"_s          ? m_broker.plainPort
                 : port == u"auth"_s         ? m_broker.authPort
                 : port.startsWith(u"tls"_s) ? m_broker.tlsPort
                                             : MosquittoBroker::freePort();
    tried.tls = port.startsWith(u"tls"_s);
    // The CA file is set on every row; tls-other gets an authority that did not sign the broker's
    // certificate.
    tried.caFile = port == u"tls"_s ? m_broker.caFile() : m_broker.otherCaFile();
    tried.user = withUser ? u"site"_s : QString();
    QSignalSpy answered(&s.commands(), &ConsoleCommands::mqttTestAnswered);
    // "-" becomes nullopt, so the stored password is used; any other text is tried as typed.
    s.commands().testMqttConnection(tried,
                                    typed == u"-"_s ? std::nullopt : std::optional<QString>(typed));
    // Exactly one mqttTestAnswered signal is expected.
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 15000);
    const QString expected =
        s.text(holder) + (namesBroker ? host + u':' + QString::number(tried.port) : QString());
    QCOMPARE(answered.first().first().toString(), expected);
    // Only an answer: nothing kept, nothing told to the operator's channel.
    QCOMPARE(s.settingsText(), before);
    // Testing doesn't put the tried settings in force, so enabled stays false.
    QCOMPARE(s.commands().mqttSettings().enabled, false);
    QCOMPARE(s.errors, QStringList());
}

void TestMqttFeed::valuesRefusedOnSave_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("holder");
    QTest::newRow("site with a level")
        << u"a/b"_s << u"varnel"_s << u"h"_s << u"lblstrMqttSiteBad"_s;
    QTest::newRow("site with a wildcard")
        << u"a+"_s << u"varnel"_s << u"h"_s << u"lblstrMqttSiteBad"_s;
    QTest::newRow("site with a line break")
        << u"a\nb"_s << u"varnel"_s << u"h"_s << u"lblstrMqttSiteBad"_s;
    QTest::newRow("prefix with a wildcard")
        << u"a"_s << u"varnel/#"_s << u"h"_s << u"lblstrMqttPrefixBad"_s;
    QTest::newRow("prefix with an empty level")
        << u"a"_s << u"x//y"_s << u"h"_s << u"lblstrMqttPrefixBad"_s;
    QTest::newRow("no host") << u"a"_s << u"varnel"_s << QString() << u"lblstrMqttHostMissing"_s;
}

void TestMqttFeed::valuesRefusedOnSave()
{
    QFETCH(QString, site);
    QFETCH(QString, prefix);
    QFETCH(QString, host);
    QFETCH(QString, holder);
    ConsoleSite s;
    s.start();
    const QByteArray before = s.settingsText();
    // The other fields keep their defaults; only the ones under test are set.
    MqttSettings settings;
    settings.enabled = true;
    settings.host = host;
    settings.site = site;
    settings.prefix = prefix;
    // Each refusal returns false and reports exactly the holder's text, with nothing appended.
    QVERIFY(!s.commands().saveMqttSettings(settings, u"typed"_s));
    QCOMPARE(s.errors, QStringList{s.text(holder)});
    QCOMPARE(s.settingsText(), before);
    // The settings in force are still the defaults.
    QCOMPARE(s.commands().mqttSettings(), MqttSettings());
    // The typed password was not stored: the secrets folder was never created.
    QVERIFY(!QFileInfo::exists(s.secretsDir()));
}

void TestMqttFeed::refusedPasswordFile_data()
{
    QTest::addColumn<bool>("othersRead");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("after"); // "-": the file's name
    QTest::newRow("readable by others") << true << u"lblstrSecretShared"_s << u"-"_s;
    // This row expects a fixed reason after the holder's text instead of the file's name.
    QTest::newRow("too large") << false << u"lblstrSecretFailed"_s << u"Файлът е твърде голям"_s;
}

void TestMqttFeed::refusedPasswordFile()
{
    QFETCH(bool, othersRead);
    QFETCH(QString, holder);
    QFETCH(QString, after);
    ConsoleSite s;
    s.writeSettings("[Mqtt]\r\nEnabled=0\r\nUser=site\r\n");
    QVERIFY(s.storePassword(kPassword));
    // The store keeps the password in a file named after the account, inside the secrets folder.
    const QString file = QDir(s.secretsDir()).filePath(MqttSettings::kPasswordAccount.toString());
    if (othersRead)
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    else
        QVERIFY(QFile::resize(file, SecretFile::kMaxBytes + 1));
    s.start();

    // The expected report is the holder's text, then ": ", then either the file path or the fixed
    // reason.
    const QString expected = s.text(holder) + u": "_s + (after == u"-"_s ? file : after);
    QTRY_COMPARE_WITH_TIMEOUT(s.errors, QStringList{expected}, 5000);
    // The report must not contain the password.
    QVERIFY(!s.errors.first().contains(kPassword));
}

QTEST_GUILESS_MAIN(TestMqttFeed)
#include "tst_mqttfeed.moc"
