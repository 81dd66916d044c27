// A serial port the user may not open (outside group "dialout", the usual case on Debian): the
// console says what to do, in the operator's language, and its port list marks the port. Root
// may open anything, so under root the refusal is tried in a child of this test run as nobody.
#include "config/SettingsPanel.h"
#include "console/Console.h"
#include "modem/PortCatalogue.h"
#include "modem/SteadyClock.h"
#include "support/ManualClock.h"
#include "varnel-modem-sim/PseudoTerminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600;
// The environment variable naming the device; it is set only for the child started below.
constexpr char kRefusedPort[] = "VARNEL_REFUSED_PORT";

} // namespace

class TestPortPermission : public QObject
{
    Q_OBJECT

private slots:
    void refusedPortIsSaidPlainly_data();
    void refusedPortIsSaidPlainly();

private:
    void tryRefused(const QString &device, const QByteArray &language, const QString &said,
                    const QString &mark);
};

void TestPortPermission::refusedPortIsSaidPlainly_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("mark");
    // The language column is the Lang value written into varnel.ini.
    QTest::newRow("Bulgarian") << QByteArray("0")
                               << u"“: потребителят трябва да е в група dialout (sudo adduser "
                                  u"$USER dialout, след това излезте и влезте отново)."_s
                               << u"няма достъп"_s;
    QTest::newRow("English") << QByteArray("1")
                             << u"\": the user must be in group dialout (sudo adduser $USER "
                                u"dialout, then log out and in again)."_s
                             << u"no access"_s;
}

void TestPortPermission::refusedPortIsSaidPlainly()
{
    QFETCH(QByteArray, language);
    QFETCH(QString, said);
    QFETCH(QString, mark);
    // In the child the variable is set, so the refusal is tried directly on the given device.
    const QString given = qEnvironmentVariable(kRefusedPort);
    if (!given.isEmpty()) {
        tryRefused(given, language, said, mark);
        return;
    }
    PseudoTerminal pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    // The pseudo-terminal's slave end is the device the console is pointed at.
    const QByteArray slave = QFile::encodeName(pty.slavePath());
    if (::geteuid() != 0) {
        // Its owner may not open it either, with no mode bits at all.
        QVERIFY(::chmod(slave.constData(), 0) == 0);
        tryRefused(pty.slavePath(), language, said, mark);
        return;
    }
    // The device as a serial port is: read and write for its owner (root) alone.
    QVERIFY(::chmod(slave.constData(), 0600) == 0);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRefusedPort), pty.slavePath());
    // HOME and TMPDIR point at /tmp, so the child's temporary folders are made there under its
    // changed ids.
    environment.insert(u"HOME"_s, u"/tmp"_s);
    environment.insert(u"TMPDIR"_s, u"/tmp"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // setpriv runs this same program with changed user and group ids and no supplementary groups;
    // the last argument limits it to this function and the current data row.
    child.start(u"setpriv"_s,
                {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s,
                 QCoreApplication::applicationFilePath(),
                 u"refusedPortIsSaidPlainly:"_s + QString::fromLatin1(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    // A zero exit is not enough: the output must also show this function passing with no failures,
    // which catches a child that ran nothing.
    QVERIFY2(output.contains("PASS   : TestPortPermission::refusedPortIsSaidPlainly(") &&
                 output.contains(", 0 failed,"),
             output.constData());
}

void TestPortPermission::tryRefused(const QString &device, const QByteArray &language,
                                    const QString &said, const QString &mark)
{
    QTemporaryDir program;
    QTemporaryDir working;
    QVERIFY(program.isValid() && working.isValid());
    QVERIFY(QDir(program.path()).mkdir(u"ports"_s));
    // The settings below select COM=200, and the link ports/COM200 in the program folder points it
    // at the refused device.
    QVERIFY(QFile::link(device, program.filePath(u"ports/COM200"_s)));
    // English.lng is copied from VARNEL_BIN_DIR so the English row has its language file.
    QVERIFY(QFile::copy(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/English.lng"_s,
                        program.filePath(u"English.lng"_s)));
    QFile settings(program.filePath(u"varnel.ini"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Port]\r\nCOM=200\r\n[Lang]\r\nLang=" + language +
                   "\r\n[Settings]\r\nSupervision=0\r\n");
    settings.close();

    ManualClock clock(kNow);
    SteadyClock steady;
    Console console({program.path(), working.path(), u"varnel"_s, {}, false}, clock, steady);
    QStringList errors;
    connect(&console.operatorChannel(), &OperatorChannel::reported, this,
            [&errors](const QString &message) { errors << message; });
    console.start();
    // Opening fails because the device refuses this user.
    QVERIFY(!console.link().isOpen());
    const QStringList told = errors.filter(u"dialout"_s);
    QCOMPARE(told.size(), 1);
    // The message has the device path followed directly by the row's text, which begins with the
    // closing quote.
    QVERIFY2(told.first().contains(device + said), qPrintable(told.first()));
    // Every retry fails the same way: said once a run.
    console.link().toggleConnection();
    QCOMPARE(errors.filter(u"dialout"_s).size(), 1);

    const PortCatalogue ports{QDir(program.path())};
    // mayOpen, called on its own, also reports the device as refused.
    QVERIFY(!PortCatalogue::mayOpen(device));
    // presentPortsOf returns a callable, and calling it lists the ports; the COM200 entry must
    // carry ", " and the row's mark.
    const QStringList listed = SettingsPanel::presentPortsOf(ports, console.messages())();
    const QStringList ours = listed.filter(u"(COM200)"_s);
    QCOMPARE(ours.size(), 1);
    QVERIFY2(ours.first().contains(u", "_s + mark), qPrintable(ours.first()));
    console.shutDown();
}

QTEST_GUILESS_MAIN(TestPortPermission)
#include "tst_portpermission.moc"
