/*
 * Runs the console's ModemLink against the separate simulator program, which the tests start as a
 * QProcess that links a pseudo-terminal at ports/COM1 in a temporary directory. Each test feeds
 * the simulator commands on its standard input and reads its standard output, where it prints one
 * line per frame ("<" for frames it received, ">" for frames it sent). The test then checks what
 * the RecordingHost recorded and what ModemState now holds. init builds the state, port catalogue
 * and link for COM1, and startSimulator must run before any connect. Because a failed QVERIFY
 * inside a helper only leaves that helper, each test checks QTest::currentTestFailed after calling
 * one.
 */
#include "modem/ModemLink.h"
#include "modem/ModemState.h"
#include "modem/PortCatalogue.h"
#include "support/FakeMonotonicClock.h"
#include "support/ManualClock.h"
#include "support/RecordingHost.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The console's link against the simulated controller, over a real pseudo-terminal.
class TestModemSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void connectGetsStatusAndVersions();
    void testCallAnswers_data();
    void testCallAnswers();
    void registrationSms();
    void injectedPackets_data();
    void injectedPackets();
    void simulatorExitIsALostPort();
    void endOfInputEndsSimulator();
    void statusFieldsTakeTwoHexDigits_data();
    void statusFieldsTakeTwoHexDigits();
    void helpListsTheCommands();
    void streamCountsItsAcknowledgements();
    void streamRefusesBadPlans_data();
    void streamRefusesBadPlans();

private:
    void startSimulator(const QStringList &extra = {});
    void connectLink();
    QStringList simulatorLines();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_sim;
    RecordingHost m_host;
    std::unique_ptr<ModemState> m_state;
    // The console's time command carries this reading, so the simulator's first received line is
    // "< A6553F100".
    ManualClock m_clock{0x6553F100};
    FakeMonotonicClock m_monotonic;
    std::unique_ptr<PortCatalogue> m_ports;
    std::unique_ptr<ModemLink> m_link;
    // readAllStandardOutput drains the process buffer, so every line read so far is kept here for
    // simulatorLines to split again.
    QByteArray m_simOutput;
};

void TestModemSim::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_host.reset();
    m_state = std::make_unique<ModemState>();
    m_ports = std::make_unique<PortCatalogue>(QDir(m_dir->path()), m_dir->filePath(u"sys"_s));
    // The 50 and 400 are the reconnect check period and the cap on its doubling back-off, as
    // tst_modemlink shows. They keep the lost-port tests short.
    m_link = m_host.link(*m_state, *m_ports, m_clock, m_monotonic, QDir(m_dir->path()),
                         ModemLink::Timing{20, 50, 400});
    // COM1 is the link name that startSimulator passes to the simulator with --link.
    m_link->setComNumber(1);
    m_simOutput.clear();
}

void TestModemSim::cleanup()
{
    // The link goes first, so the simulator's exit is not handled as a lost port by a live link,
    // which would start reconnect attempts.
    m_link.reset();
    if (m_sim) {
        m_sim->terminate();
        m_sim->waitForFinished(3000);
        m_sim.reset();
    }
}

namespace {

// VARNEL_BIN_DIR wins when it is set. Otherwise the path is the test binary's directory plus
// /../bin.
QString simulatorProgram()
{
    // CTest says where the programs are; run by hand, they sit beside the tests' folder.
    return qEnvironmentVariable("VARNEL_BIN_DIR",
                                QCoreApplication::applicationDirPath() + u"/../bin"_s) +
           u"/varnel-modem-sim"_s;
}

} // namespace

void TestModemSim::startSimulator(const QStringList &extra)
{
    m_sim = std::make_unique<QProcess>();
    // Keeping stderr apart lets tests look for "not understood" complaints without them mixing
    // into the traffic lines of stdout.
    m_sim->setProcessChannelMode(QProcess::SeparateChannels);
    m_sim->start(simulatorProgram(),
                 QStringList{u"--link"_s, m_dir->filePath(u"ports/COM1"_s), u"--delay"_s, u"20"_s} +
                     extra);
    QVERIFY(m_sim->waitForStarted());
    // The pseudo-terminal link appears some time after the process starts, so this polls until the
    // catalogue sees COM1.
    QTRY_VERIFY(m_link->PortPresent(1));
}

// Status 1 and the controller version arrive only after the time, V and M requests have each been
// answered. The recorded calls are then cleared so a test sees only its own.
void TestModemSim::connectLink()
{
    m_link->PortOpenClose();
    QVERIFY(m_link->isOpen());
    QTRY_COMPARE(m_state->GSMStatus(), 1);
    QTRY_COMPARE(m_state->modemVersion(), u"Модем:SIM-CTRL 1.0"_s);
    m_host.calls.clear();
}

QStringList TestModemSim::simulatorLines()
{
    m_simOutput += m_sim->readAllStandardOutput();
    return QString::fromUtf8(m_simOutput).split(u'\n', Qt::SkipEmptyParts);
}

void TestModemSim::connectGetsStatusAndVersions()
{
    startSimulator({u"--signal"_s, u"23"_s});
    if (QTest::currentTestFailed())
        return;
    m_link->PortOpenClose();
    QTRY_COMPARE(m_state->modemVersion(), u"Модем:SIM-CTRL 1.0"_s);
    QCOMPARE(m_state->GSMStatus(), 1);
    QCOMPARE(m_state->ModemFlags(), 1);
    QCOMPARE(m_state->rssiText(), u"RSSI : 23"_s);
    QCOMPARE(m_state->gsmVersion(), u"GSM:SIM800 R14.18"_s);
    QVERIFY(m_host.calls.contains(u"trace @@:Modem RESET"_s));
    // Each request is answered before the next is sent, in the order time, GSM version, controller
    // version.
    QTRY_COMPARE(simulatorLines(),
                 (QStringList{u"< A6553F100"_s, u"> A6553F1000123"_s + u"01"_s, u"< V"_s,
                              u"> VSIM800 R14.18"_s, u"< M"_s, u"> MSIM-CTRL 1.0"_s}));

    // Only the first report after the simulator starts carries the reset flag.
    m_link->SendMessageToModem(u"A"_s, QString());
    QTRY_COMPARE(m_state->ModemFlags(), 0);
}

void TestModemSim::testCallAnswers_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("flag");
    QTest::newRow("answers") << u"0888000001"_s << u"TestOk"_s;
    QTest::newRow("fails") << u"0888000002"_s << u"EndTest"_s;
    QTest::newRow("default rule") << u"0888999999"_s << u"EndTest"_s;
}

void TestModemSim::testCallAnswers()
{
    QFETCH(QString, phone);
    QFETCH(QString, flag);
    startSimulator({u"--answer"_s, u"0888000001=ok"_s, u"--answer"_s, u"0888000002=fail"_s,
                    u"--answer"_s, u"0888000003=silent"_s, u"--default-answer"_s, u"fail"_s});
    if (QTest::currentTestFailed())
        return;
    connectLink();
    if (QTest::currentTestFailed())
        return;
    // A silent device first: its call gets nothing, so the next answer is the next call's.
    m_link->SendMessageToModem(u"D"_s, u"0888000003"_s);
    // If the silent device's call drew an answer, that answer would be taken as this call's
    // result.
    m_link->SendMessageToModem(u"D"_s, phone);
    QTRY_COMPARE(m_host.calls, QStringList{flag});
    // Waiting again proves no late second flag follows, whether for the silent call or a repeat.
    QTest::qWait(100);
    QCOMPARE(m_host.calls, QStringList{flag});
}

void TestModemSim::registrationSms()
{
    startSimulator();
    if (QTest::currentTestFailed())
        return;
    connectLink();
    if (QTest::currentTestFailed())
        return;
    // The simulator answers with an incoming X packet whose number is in +359 form. The console
    // passes it to parseSMS and acknowledges it with an X frame.
    m_link->SendDataToModem(u"SR#0888123456"_s);
    QTRY_COMPARE(m_host.calls, (QStringList{u"trace @@:X+359888123456#!!!R"_s,
                                            u"parseSMS +359888123456|!!!R"_s}));
    // The simulator saw the acknowledgement.
    QTRY_VERIFY(simulatorLines().contains(u"< X"_s));
}

void TestModemSim::injectedPackets_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("sms") << QByteArray("sms 0888555666 020\n")
                         << QStringList{u"trace @@:X0888555666#020"_s,
                                        u"parseSMS 0888555666|020"_s};
    // The Cyrillic text travels through the simulator and the link as UTF-8 and reaches parseSMS
    // unchanged.
    QTest::newRow("cyrillic sms") << QByteArray("sms 0888555666 Тест\n")
                                  << QStringList{u"trace @@:X0888555666#Тест"_s,
                                                 u"parseSMS 0888555666|Тест"_s};
    // A switch command reaches the host as a change of the supervision unit to minutes.
    QTest::newRow("switch") << QByteArray("switch\n") << QStringList{u"supervision in minutes"_s};
    QTest::newRow("raw with framing bytes inside")
        << QByteArray("raw EF\\x021\n") << QStringList{u"EndTest"_s};
    QTest::newRow("raw result") << QByteArray("raw EF1\n") << QStringList{u"TestOk"_s};
}

void TestModemSim::injectedPackets()
{
    QFETCH(QByteArray, command);
    QFETCH(QStringList, calls);
    startSimulator();
    if (QTest::currentTestFailed())
        return;
    connectLink();
    if (QTest::currentTestFailed())
        return;
    m_sim->write(command);
    QTRY_COMPARE(m_host.calls, calls);
}

void TestModemSim::simulatorExitIsALostPort()
{
    startSimulator();
    if (QTest::currentTestFailed())
        return;
    connectLink();
    if (QTest::currentTestFailed())
        return;
    // The value is read as hex, so "21" gives status 0x21, which is 33.
    m_sim->write("status 21\n");
    QTRY_COMPARE(m_state->GSMStatus(), 0x21);
    // A typed trace reaches the host as a trace call with text prepended, then a flush.
    m_sim->write("trace controller up\n");
    QTRY_COMPARE(m_host.calls.size(), 2);
    QVERIFY(m_host.calls.at(0).startsWith(u"trace "_s));
    QVERIFY(m_host.calls.at(0).endsWith(u" controller up"_s));
    QCOMPARE(m_host.calls.at(1), u"flush"_s);
    m_host.calls.clear();

    m_sim->terminate();
    QVERIFY(m_sim->waitForFinished(3000));
    QCOMPARE(m_sim->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_sim->exitCode(), 0);
    // On a normal exit, the simulator removes its link, so COM1 stops being present for the
    // catalogue.
    QVERIFY(!QFileInfo(m_dir->filePath(u"ports/COM1"_s)).isSymLink());
    QTRY_VERIFY(!m_link->isOpen());
    QCOMPARE(m_host.calls, (QStringList{u"shown disconnected"_s, u"log 105"_s}));
    QCOMPARE(m_state->GSMStatus(), 0);

    // The controller comes back on the same link: the console connects by itself.
    startSimulator();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(m_link->isOpen());
    QTRY_COMPARE(m_state->GSMStatus(), 1);
    // Nothing is logged while the port is absent. The first attempt once the link returns
    // succeeds, so exactly one log 104 appears.
    QCOMPARE(m_host.calls.count(u"log 104"_s), 1);
}

void TestModemSim::endOfInputEndsSimulator()
{
    startSimulator();
    if (QTest::currentTestFailed())
        return;
    // End of input on stdin ends the simulator the same way terminate does: exit code 0 and its
    // link removed.
    m_sim->closeWriteChannel();
    QVERIFY(m_sim->waitForFinished(3000));
    QCOMPARE(m_sim->exitCode(), 0);
    QVERIFY(!QFileInfo(m_dir->filePath(u"ports/COM1"_s)).isSymLink());
}

void TestModemSim::statusFieldsTakeTwoHexDigits_data()
{
    // A report field of another width would shift the status byte: the console would read
    // a malformed report, not the value asked for.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    QTest::newRow("signal, one digit") << u"signal"_s << u"5"_s;
    QTest::newRow("signal, three digits") << u"signal"_s << u"123"_s;
    QTest::newRow("signal, not hex") << u"signal"_s << u"1G"_s;
    QTest::newRow("status, one digit") << u"status"_s << u"1"_s;
    QTest::newRow("status, prefixed") << u"status"_s << u"0x1"_s;
    QTest::newRow("status, empty") << u"status"_s << QString();
}

void TestModemSim::statusFieldsTakeTwoHexDigits()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QProcess sim;
    // A bad field value is refused at start-up with exit code 2 before any link is made.
    sim.start(simulatorProgram(), {u"--"_s + option, value, u"--no-input"_s});
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY2(sim.readAllStandardError().contains("two hex digits"), qPrintable(option));

    // The same rule for the command typed while it runs: refused, and no report sent.
    startSimulator();
    if (QTest::currentTestFailed())
        return;
    m_link->PortOpenClose();
    QTRY_COMPARE(m_state->GSMStatus(), 1);
    // The same bad value typed at run time is refused, and the later status 21 shows the simulator
    // still runs and reports.
    m_sim->write((option + u' ' + value + u'\n').toUtf8());
    QByteArray complaints;
    QTRY_VERIFY2((complaints += m_sim->readAllStandardError()).contains("not understood"),
                 complaints.constData());
    m_sim->write("status 21\n");
    QTRY_COMPARE(m_state->GSMStatus(), 0x21);
}

void TestModemSim::helpListsTheCommands()
{
    startSimulator();
    if (QTest::currentTestFailed())
        return;
    m_sim->write("help\n");
    // Help prints one line per command, nine in all, each starting with the command's name.
    QTRY_VERIFY(simulatorLines().size() >= 9);
    QStringList commands;
    for (const QString &line : simulatorLines())
        commands << line.section(u' ', 0, 0);
    QCOMPARE(commands, QStringList({u"sms"_s, u"status"_s, u"signal"_s, u"trace"_s, u"switch"_s,
                                    u"raw"_s, u"answer"_s, u"stream"_s, u"help"_s}));
    QCOMPARE(m_sim->readAllStandardError().contains("not understood"), false);
    // Each command it lists is one it takes.
    m_link->PortOpenClose();
    QTRY_COMPARE(m_state->GSMStatus(), 1);
    m_sim->write("status 21\n");
    QTRY_COMPARE(m_state->GSMStatus(), 0x21);
}

void TestModemSim::streamCountsItsAcknowledgements()
{
    startSimulator();
    if (QTest::currentTestFailed())
        return;
    connectLink();
    if (QTest::currentTestFailed())
        return;
    // An SMS of the operator's just before: its acknowledgement is not one of the stream's.
    m_sim->write("sms 0888555666 hello\nstream 500 6 0888000001 4\n");
    const auto summary = [this] {
        // Only the summary line the stream prints when it ends starts with "stream ". The traffic
        // lines start with "<" or ">".
        const QStringList lines = simulatorLines().filter(QRegularExpression(u"^stream "_s));
        return lines.isEmpty() ? QString() : lines.first();
    };
    QTRY_VERIFY(!summary().isEmpty());
    QVERIFY2(summary().startsWith(u"stream sent=6 acknowledged=6 unacknowledged=0 "_s),
             qPrintable(summary()));
    // Each device in turn, low battery on the first pass and restored on the next.
    QCOMPARE(m_host.calls.filter(QRegularExpression(u"^parseSMS "_s)),
             (QStringList{u"parseSMS 0888555666|hello"_s, u"parseSMS +359888000001|020"_s,
                          u"parseSMS +359888000002|020"_s, u"parseSMS +359888000003|020"_s,
                          u"parseSMS +359888000004|020"_s, u"parseSMS +359888000001|021"_s,
                          u"parseSMS +359888000002|021"_s}));
}

void TestModemSim::streamRefusesBadPlans_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("no rate") << QByteArray("stream 0 5 0888000001 1\n");
    QTest::newRow("no SMS") << QByteArray("stream 10 0 0888000001 1\n");
    QTest::newRow("no devices") << QByteArray("stream 10 5 0888000001 0\n");
    QTest::newRow("phone not national") << QByteArray("stream 10 5 888000001 1\n");
    // Two devices from 0999999999 would need 1000000000 next, which is no longer a ten-digit
    // national number.
    QTest::newRow("phones run out") << QByteArray("stream 10 5 0999999999 2\n");
    // The device count is missing, so the plan has three fields instead of four.
    QTest::newRow("field missing") << QByteArray("stream 10 5 0888000001\n");
}

void TestModemSim::streamRefusesBadPlans()
{
    QFETCH(QByteArray, command);
    startSimulator();
    if (QTest::currentTestFailed())
        return;
    connectLink();
    if (QTest::currentTestFailed())
        return;
    m_sim->write(command);
    QByteArray complaints;
    QTRY_VERIFY2((complaints += m_sim->readAllStandardError()).contains("not understood"),
                 complaints.constData());
    // A refused plan sends no SMS frame to the console at all.
    QVERIFY(simulatorLines().filter(QRegularExpression(u"^> X"_s)).isEmpty());
}

QTEST_GUILESS_MAIN(TestModemSim)
#include "tst_modemsim.moc"
