/*
 * Checks MqttSettings: reading the [Mqtt] section of the settings file with defaults for missing
 * or bad values, writing it back without disturbing the rest of the file, deriving the site's
 * topic level, and reporting the first problem in a configuration. siteLevel() results are also
 * checked against TopicName::isLevel, so every derived level is valid in a topic.
 */
#include "config/IniFile.h"
#include "mqtt/MqttSettings.h"
#include "mqtt/TopicName.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The [Mqtt] section of the settings file and the topic names made from it.
class TestMqttSettings : public QObject
{
    Q_OBJECT

private slots:
    void readsSectionWithDefaults();
    void writeKeepsTheRestOfTheFile();
    void siteLevel_data();
    void siteLevel();
    void problems_data();
    void problems();
};

void TestMqttSettings::readsSectionWithDefaults()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(u"varnel.ini"_s);
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Port, Prefix and KeepAlive hold values the reader refuses, to show what it uses in their
    // place.
    file.write("[Mqtt]\r\nEnabled=1\r\nHost=broker.example.org\r\nTls=1\r\nPort=99999\r\n"
               "Prefix=a/+/b\r\nSite=building-12\r\nKeepAlive=2\r\nProtocol=5\r\n");
    file.close();
    const MqttSettings s = MqttSettings::read(IniFile(name));
    QVERIFY(s.enabled);
    QCOMPARE(s.host, u"broker.example.org"_s);
    // With Tls=1, a port out of range falls back to the TLS default rather than the plain one.
    QCOMPARE(s.port, MqttSettings::kDefaultTlsPort); // out of range: the TLS default
    QCOMPARE(s.prefix, u"varnel"_s);                 // a wildcard is no prefix
    QCOMPARE(s.site, u"building-12"_s);
    // A KeepAlive of 2 is not kept; 60 is used in its place.
    QCOMPARE(s.keepAlive, 60);
    QCOMPARE(s.protocol, MqttSettings::Protocol::V5);
    QVERIFY(!s.homeAssistant);

    // A missing file gives the same defaults: disabled, the plain default port and protocol V311.
    const MqttSettings none = MqttSettings::read(IniFile(dir.filePath(u"missing.ini"_s)));
    QVERIFY(!none.enabled);
    QCOMPARE(none.port, MqttSettings::kDefaultPort);
    QCOMPARE(none.protocol, MqttSettings::Protocol::V311);
}

void TestMqttSettings::writeKeepsTheRestOfTheFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(u"varnel.ini"_s);
    const QByteArray before =
        "; operator's note\r\n[PORT]\r\nCOM=3\r\n\r\n[Site]\r\nName=Сграда\r\n";
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();

    MqttSettings s;
    s.enabled = true;
    s.host = u"10.0.0.5"_s;
    s.port = 8883;
    s.tls = true;
    s.user = u"site12"_s;
    s.site = u"building-12"_s;
    s.homeAssistant = true;
    IniFile ini(name);
    // The password is left unset and must not be written at all; the check for "assword" covers
    // both capitalisations.
    s.write(ini);

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    // The [Mqtt] section goes after the existing content, which stays byte for byte, the comment
    // and Cyrillic included.
    QVERIFY(after.startsWith(before));
    QVERIFY(!after.contains("assword"));
    const MqttSettings back = MqttSettings::read(ini);
    QCOMPARE(back.host, s.host);
    QCOMPARE(back.port, s.port);
    QCOMPARE(back.tls, s.tls);
    QCOMPARE(back.user, s.user);
    QCOMPARE(back.site, s.site);
    QCOMPARE(back.homeAssistant, s.homeAssistant);
    QCOMPARE(back.protocol, s.protocol);
}

void TestMqttSettings::siteLevel_data()
{
    QTest::addColumn<QString>("site");     // [Mqtt] Site
    QTest::addColumn<QString>("siteName"); // the console's site name
    QTest::addColumn<QString>("level");
    QTest::newRow("given") << u"b12"_s << u"Сграда 12"_s << u"b12"_s;
    // With no Site, the console's site name is used as it is, spaces and Cyrillic included.
    QTest::newRow("site name as it is") << QString() << u"Сграда 12"_s << u"Сграда 12"_s;
    // The level separator and both wildcards become '-'.
    QTest::newRow("wildcards and levels replaced") << QString() << u"A/B+C#D"_s << u"A-B-C-D"_s;
    // A tab and the Unicode line separator count as control characters and also become '-'.
    QTest::newRow("control characters replaced") << QString() << u"A\tB\u2028"_s << u"A-B-"_s;
    // A name of only spaces leaves nothing, so the level is "varnel".
    QTest::newRow("nothing left") << QString() << u"   "_s << u"varnel"_s;
}

void TestMqttSettings::siteLevel()
{
    QFETCH(QString, site);
    QFETCH(QString, siteName);
    QFETCH(QString, level);
    MqttSettings s;
    s.site = site;
    QCOMPARE(s.siteLevel(siteName), level);
    QVERIFY(TopicName::isLevel(s.siteLevel(siteName)));
}

void TestMqttSettings::problems_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("problem");
    using P = MqttSettings::Problem;
    // The site level must be non-empty only when given, at most 80 characters, with no '/',
    // wildcard or new line; every level of the prefix must be non-empty and wildcard-free; the
    // host must not be blank.
    QTest::newRow("fine") << u"b-12"_s << u"company/varnel"_s << u"h"_s << int(P::None);
    QTest::newRow("site left to the default") << QString() << u"varnel"_s << u"h"_s << int(P::None);
    QTest::newRow("site with a level") << u"a/b"_s << u"varnel"_s << u"h"_s << int(P::Site);
    QTest::newRow("site with a wildcard") << u"a+"_s << u"varnel"_s << u"h"_s << int(P::Site);
    QTest::newRow("site with a new line") << u"a\nb"_s << u"varnel"_s << u"h"_s << int(P::Site);
    QTest::newRow("site too long") << QString(81, u'x') << u"varnel"_s << u"h"_s << int(P::Site);
    QTest::newRow("prefix with an empty level")
        << u"b"_s << u"company//varnel"_s << u"h"_s << int(P::Prefix);
    QTest::newRow("prefix with #") << u"b"_s << u"#"_s << u"h"_s << int(P::Prefix);
    QTest::newRow("no host") << u"b"_s << u"varnel"_s << u"  "_s << int(P::Host);
}

void TestMqttSettings::problems()
{
    QFETCH(QString, site);
    QFETCH(QString, prefix);
    QFETCH(QString, host);
    QFETCH(int, problem);
    MqttSettings s;
    // Enabled, so the settings are checked as a live configuration.
    s.enabled = true;
    s.site = site;
    s.prefix = prefix;
    s.host = host;
    QCOMPARE(int(s.problem()), problem);
}

QTEST_GUILESS_MAIN(TestMqttSettings)
#include "tst_mqttsettings.moc"
