/*
 * Checks how AlertSettings reads its [Alerts] section through IniFile, falls back to its defaults,
 * writes itself back, and names a problem with host, sender or recipients. Before each case, init
 * makes a fresh temporary folder and names the settings file in it, so no case sees another's
 * file. Cases write raw CRLF bytes beside other sections, read them back and compare whole
 * AlertSettings values, so every comparison relies on AlertSettings equality.
 */
#include "alerts/AlertSettings.h"
#include "config/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte went out; callers wrap it in QVERIFY so a short
// write ends the case.
bool writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sections other than [Alerts], with a comment line, an unknown key and a non-ASCII value: reads
// must pass over them and writes must leave them byte for byte.
const QByteArray kOthers = "; the operator's notes\r\n[Port]\r\nCOM=3\r\n\r\n[Settings]\r\n"
                           "Supervision=1\r\nUnknown=kept\r\n[Site]\r\nName=Сграда Б\r\n";

} // namespace

class TestAlertSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsTheSection();
    void outOfRangeReadsAsDefault_data();
    void outOfRangeReadsAsDefault();
    void writeTouchesOnlyItsSection();
    void problems_data();
    void problems();

private:
    // Held by pointer so init can replace it for each case; destroying the old QTemporaryDir
    // removes the previous folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestAlertSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = QDir(m_dir->path()).filePath(u"varnel.ini"_s);
}

void TestAlertSettings::readsTheSection()
{
    // The Security line carries spaces and an inline comment after its value, so reading Tls shows
    // both are dropped; To holds two addresses split by a comma.
    QVERIFY(writeAll(m_file, kOthers + "[Alerts]\r\nEnabled=1\r\nSmtpHost=mail.example.org\r\n"
                                       "SmtpPort=587\r\nSecurity=tls        ; none | starttls | "
                                       "tls\r\nCaFile=/etc/ssl/relay.pem\r\nUser=alerts\r\n"
                                       "From=varnel@example.org\r\n"
                                       "To=maint@example.org, duty@example.org\r\n"
                                       "LinkLostMinutes=15\r\nDigest=1\r\nDigestHour=7\r\n"));
    const AlertSettings s = AlertSettings::read(IniFile(m_file));
    QVERIFY(s.enabled);
    QCOMPARE(s.host, u"mail.example.org"_s);
    QCOMPARE(s.port, 587);
    QCOMPARE(s.security, AlertSettings::Security::Tls);
    QCOMPARE(s.caFile, u"/etc/ssl/relay.pem"_s);
    QCOMPARE(s.user, u"alerts"_s);
    // recipients() splits the To text; the comma and the blank after it give exactly two entries.
    QCOMPARE(s.recipients(), (QStringList{u"maint@example.org"_s, u"duty@example.org"_s}));
    QCOMPARE(s.linkLostMinutes, 15);
    QVERIFY(s.digest);
    QCOMPARE(s.digestHour, 7);
    QCOMPARE(s.problem(), QString());

    // Without the section: off, with the documented defaults.
    QVERIFY(writeAll(m_file, kOthers));
    const AlertSettings d = AlertSettings::read(IniFile(m_file));
    // Without [Alerts] the read equals a default-built value; the checks after it pin what those
    // defaults are.
    QCOMPARE(d, AlertSettings());
    QVERIFY(!d.enabled);
    QCOMPARE(d.security, AlertSettings::Security::StartTls);
    QCOMPARE(d.linkLostMinutes, 10);
    QCOMPARE(d.digestHour, 8);
}

void TestAlertSettings::outOfRangeReadsAsDefault_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("port 0") << QByteArray("SmtpPort=0");
    QTest::newRow("port 65536") << QByteArray("SmtpPort=65536");
    QTest::newRow("minutes 0") << QByteArray("LinkLostMinutes=0");
    QTest::newRow("minutes past a day") << QByteArray("LinkLostMinutes=1441");
    QTest::newRow("hour 24") << QByteArray("DigestHour=24");
    QTest::newRow("hour -1") << QByteArray("DigestHour=-1");
    QTest::newRow("security unknown") << QByteArray("Security=ssl3");
    // A 300-character host is handled like every other row here: the whole read equals the
    // defaults.
    QTest::newRow("host too long") << "SmtpHost=" + QByteArray(300, 'a');
}

void TestAlertSettings::outOfRangeReadsAsDefault()
{
    QFETCH(QByteArray, line);
    // Only [Alerts] with the one bad line, so any field differing from the default shows the line
    // got through.
    QVERIFY(writeAll(m_file, "[Alerts]\r\n" + line + "\r\n"));
    QCOMPARE(AlertSettings::read(IniFile(m_file)), AlertSettings());
}

void TestAlertSettings::writeTouchesOnlyItsSection()
{
    QVERIFY(writeAll(m_file, kOthers));
    IniFile file(m_file);
    AlertSettings s;
    s.enabled = true;
    s.host = u"mail.example.org"_s;
    s.security = AlertSettings::Security::None;
    s.from = u"varnel@example.org"_s;
    s.to = u"maint@example.org"_s;
    s.digest = true;
    // port is left at its default, which the later replace expects to find written as
    // SmtpPort=587.
    s.write(file);
    const QByteArray bytes = readAll(m_file);
    // The other sections come first and unchanged, so the write added [Alerts] after them.
    QVERIFY(bytes.startsWith(kOthers));
    QCOMPARE(AlertSettings::read(file), s);
    QVERIFY(!bytes.contains("Password"));

    // Changed again: the rest of the file stays byte for byte.
    s.port = 2525;
    s.write(file);
    QByteArray expected = bytes;
    // Between the two writes only the port line may differ; every other byte must match.
    expected.replace("SmtpPort=587", "SmtpPort=2525");
    QCOMPARE(readAll(m_file), expected);
}

void TestAlertSettings::problems_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("problem");

    const QString host = u"mail.example.org"_s;
    const QString from = u"varnel@example.org"_s;
    // Recipients may be split by semicolons or commas, with or without blanks; a valid set reports
    // an empty problem.
    QTest::newRow("fine, two separators")
        << host << from << u"a@x.org; b@y.org,c@z.org"_s << QString();
    // A missing field is reported by its key name, a bad value by the value itself.
    QTest::newRow("no host") << QString() << from << u"a@x.org"_s << u"SmtpHost"_s;
    QTest::newRow("host with a path")
        << u"mail.example.org/x"_s << from << u"a@x.org"_s << u"mail.example.org/x"_s;
    QTest::newRow("no from") << host << QString() << u"a@x.org"_s << u"From"_s;
    QTest::newRow("from without domain") << host << u"varnel@"_s << u"a@x.org"_s << u"varnel@"_s;
    QTest::newRow("no recipient") << host << from << u" , "_s << u"To"_s;
    QTest::newRow("blank inside") << host << from << u"a@x.org, b c@y.org"_s << u"b c@y.org"_s;
    QTest::newRow("angle brackets") << host << from << u"<a@x.org>"_s << u"<a@x.org>"_s;
    // A recipient carrying CR LF and a further SMTP command is reported by its whole text.
    QTest::newRow("a second command") << host << from << u"a@x.org>\r\nRCPT TO:<evil@x.org"_s
                                      << u"a@x.org>\r\nRCPT TO:<evil@x.org"_s;
    QTest::newRow("double dot") << host << from << u"a..b@x.org"_s << u"a..b@x.org"_s;
    QTest::newRow("domain label starts with -") << host << from << u"a@-x.org"_s << u"a@-x.org"_s;
}

void TestAlertSettings::problems()
{
    QFETCH(QString, host);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, problem);
    // Every other field keeps its default, so only host, from and to decide the result.
    AlertSettings s;
    s.host = host;
    s.from = from;
    s.to = to;
    QCOMPARE(s.problem(), problem);
}

QTEST_GUILESS_MAIN(TestAlertSettings)
#include "tst_alertsettings.moc"
