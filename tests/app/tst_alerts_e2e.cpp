// The real console against the simulated controller and a real mail server on the loopback: a
// periodic test's failing device and a registered device's "020" reach the server; an alert
// queued while the server is down survives a SIGKILL and is delivered, once, after a restart
// when the server is back.
#include "common/UnixTime.h"
#include "config/IniFile.h"
#include "support/SiteTables.h"
#include "support/SmtpServer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Three devices; the simulator's --answer option below makes device 1 fail the periodic test.
const SiteTables kSite{3};
constexpr int kBatchWaitMs = 100000; // the burst window of 60 s, and room for a slow build

// Runs the copied console in its folder with its own home, config and runtime folders and the
// offscreen platform, and stops it when the object leaves scope.
class Console
{
public:
    Console(const QDir &dir, const QString &home)
    {
        m_process.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"HOME"_s, home);
        env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, home + u"/runtime"_s);
        m_process.setProcessEnvironment(env);
        m_process.start(dir.filePath(u"varnel"_s), {});
    }
    // Asks for a normal end first and kills only after 15 s, so a console still saving can finish.
    ~Console()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(15000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool started() { return m_process.waitForStarted(5000); }
    // SIGKILL cannot be caught, so the console gets no chance to clean up; whatever should survive
    // must already be on disk.
    void kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

// Names of the alert files queued in the console's outbox folder.
QStringList outboxOf(const QDir &dir)
{
    return QDir(dir.filePath(u"outbox"_s)).entryList({u"*.alert"_s}, QDir::Files);
}

// First mail whose subject ends with the given text, or an empty object; subjects begin with a
// site prefix, so only the end is matched.
QJsonObject mailAbout(SmtpServer &server, const QString &what)
{
    for (const QJsonObject &mail : server.messages()) {
        if (mail.value(u"subject"_s).toString().endsWith(what))
            return mail;
    }
    return {};
}

} // namespace

class TestAlertsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void alertsReachTheServerAndSurviveAKill();
};

void TestAlertsEndToEnd::alertsReachTheServerAndSurviveAKill()
{
    SmtpServer server({});
    QVERIFY2(server.start(), qPrintable(server.error()));

    QTemporaryDir folder;
    QTemporaryDir home;
    const QDir dir(folder.path());
    const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");
    // The console runs from a copy in the temporary folder, next to the tables and settings
    // written below.
    QVERIFY(QFile::copy(bin + u"/varnel"_s, dir.filePath(u"varnel"_s)));
    kSite.write(dir);
    QVERIFY(dir.mkpath(u"ports"_s));
    QVERIFY(QDir(home.path()).mkpath(u"runtime"_s));
    // Owner-only access on the runtime folder, as the XDG base directory rules require of it.
    QFile::setPermissions(home.path() + u"/runtime"_s,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A periodic test due a few seconds after start; alerts to the server, without a password.
    const qint64 now = UnixTime::fromLocal(QDateTime::currentDateTime());
    IniFile ini(dir.filePath(u"varnel.ini"_s));
    ini.writeInteger(u"Port", u"COM", 1);
    ini.writeBool(u"Settings", u"Backup", false);
    // LastAlarm is set 259200 s (three days) minus 5 s back and NextAlarm 5 s ahead, so the
    // periodic test falls due about five seconds after start.
    ini.writeInteger(u"Settings", u"LastAlarm", qint32(now - 259200 + 5));
    ini.writeInteger(u"Settings", u"NextAlarm", qint32(now + 5));
    ini.writeText(u"Site", u"Name", u"Сграда Б");
    ini.writeBool(u"Alerts", u"Enabled", true);
    ini.writeText(u"Alerts", u"SmtpHost", u"127.0.0.1");
    ini.writeInteger(u"Alerts", u"SmtpPort", server.port());
    // Plain SMTP to the loopback server, with no User key and no password.
    ini.writeText(u"Alerts", u"Security", u"none");
    ini.writeText(u"Alerts", u"From", u"varnel@example.org");
    ini.writeText(u"Alerts", u"To", u"maint@example.org");

    QProcess simulator;
    // The simulator serves the console's COM1 link, answers after 200 ms and makes device 1 report
    // a failure.
    simulator.start(bin + u"/varnel-modem-sim"_s,
                    {u"--link"_s, dir.filePath(u"ports/COM1"_s), u"--delay"_s, u"200"_s,
                     u"--answer"_s, kSite.phone(1) + u"=fail"_s});
    QVERIFY(simulator.waitForStarted(5000));
    // The console is started only once the simulator has created its link.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(u"ports/COM1"_s)), 5000);

    {
        Console console(dir, home.path());
        QVERIFY(console.started());
        // The test's end goes out at once, naming the device that failed.
        QTRY_VERIFY_WITH_TIMEOUT(
            !mailAbout(server, u"Неуспешни устройства при периодичен тест"_s).isEmpty(), 60000);
        const QString testBody = mailAbout(server, u"Неуспешни устройства при периодичен тест"_s)
                                     .value(u"body"_s)
                                     .toString();
        QVERIFY2(testBody.contains(kSite.name(1) + u", "_s + kSite.phone(1) + u": "_s),
                 qPrintable(testBody));
        QVERIFY(!testBody.contains(kSite.name(0) + u", "_s));
        // The subject starts with a [Varnel] tag and the site name; 20 characters reach the first
        // letter of the subject text.
        QCOMPARE(mailAbout(server, u"Неуспешни устройства при периодичен тест"_s)
                     .value(u"subject"_s)
                     .toString()
                     .left(20),
                 u"[Varnel] Сграда Б: Н"_s);

        // A "020" from a registered device, after its burst window.
        QElapsedTimer sinceSms;
        // The phone goes out as +359 with its leading 0 dropped, the form a modem reports.
        simulator.write("sms +359" + kSite.phone(0).mid(1).toLatin1() + " 020\n");
        sinceSms.start();
        QTRY_VERIFY_WITH_TIMEOUT(!mailAbout(server, u"Ниско батерийно захранване"_s).isEmpty(),
                                 kBatchWaitMs);
        qInfo("from the SMS to the server's acceptance: %lld ms", sinceSms.elapsed());
        QVERIFY(mailAbout(server, u"Ниско батерийно захранване"_s)
                    .value(u"body"_s)
                    .toString()
                    .contains(kSite.name(0) + u", "_s + kSite.phone(0) + u", "_s));
        // Once delivered, the alert leaves the outbox empty.
        QTRY_COMPARE(outboxOf(dir), QStringList());

        // The server goes; a "021" waits in the outbox, and the console is killed.
        server.stop();
        simulator.write("sms +359" + kSite.phone(2).mid(1).toLatin1() + " 021\n");
        // With the server stopped, the 021 alert stays queued as one file.
        QTRY_COMPARE_WITH_TIMEOUT(outboxOf(dir).size(), 1, 15000);
        // Killed while the alert is still queued, so only its file carries it into the next run.
        console.kill();
    }
    // The queued file's name is kept to check the Message-ID after the restart.
    const QString queued = outboxOf(dir).value(0);
    QVERIFY(!queued.isEmpty());

    // Mails already seen are counted so the end can check that exactly one new mail arrived.
    const qsizetype before = server.messages().size();
    QVERIFY2(server.start(), qPrintable(server.error()));
    {
        Console console(dir, home.path());
        QVERIFY(console.started());
        QTRY_VERIFY_WITH_TIMEOUT(
            !mailAbout(server, u"Възстановено батерийно захранване"_s).isEmpty(), kBatchWaitMs);
        const QJsonObject mail = mailAbout(server, u"Възстановено батерийно захранване"_s);
        QVERIFY(
            mail.value(u"body"_s).toString().contains(kSite.name(2) + u", "_s + kSite.phone(2)));
        // The Message-ID is the queued file name without its six-character ".alert" ending,
        // wrapped as <name@varnel>, tying this mail to the file left by the killed run.
        QCOMPARE(mail.value(u"message_id"_s).toString(),
                 u"<"_s + queued.chopped(6) + u"@varnel>"_s);
        QTRY_COMPARE(outboxOf(dir), QStringList());
        // Three more seconds give any repeated delivery time to show up.
        QTest::qWait(3000);
        // Once: the restarted server saw this message alone.
        QCOMPARE(server.messages().size(), before + 1);
    }
    // Closing its input, then terminating, ends the simulator.
    simulator.closeWriteChannel();
    simulator.terminate();
    simulator.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestAlertsEndToEnd)
#include "tst_alerts_e2e.moc"
