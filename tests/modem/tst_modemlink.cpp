#include "i18n/LanguageFile.h"
#include "i18n/TranslationList.h"
#include "modem/ModemLink.h"
#include "modem/ModemState.h"
#include "modem/PortCatalogue.h"
#include "support/FakeMonotonicClock.h"
#include "support/ManualClock.h"
#include "support/RecordingHost.h"
#include "varnel-modem-sim/PseudoTerminal.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 kNow = 0x6553F100;
const QByteArray kConnectBytes("\x02"
                               "A6553F100\x03\x02V\x03");
} // namespace

class TestModemLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void timeCommand_data();
    void timeCommand();
    void connectSequence_data();
    void connectSequence();
    void disconnectSequence();
    void failedConnect_data();
    void failedConnect();
    void portMissing_data();
    void portMissing();
    void sendOpensClosedPort();
    void packetsAreHandledInOrder();
    void failingPacketDoesNotStopReception();
    void lostPortIsClosedOnceAndReconnected();
    void startWaitsForAMissingPort_data();
    void startWaitsForAMissingPort();
    void vanishedLinkIsNotReplacedByTheDefaultDevice();
    void linkThatAppearsWinsOverAFailingDefault();
    void failedReconnectsBackOff();
    void diagnosticsOfLastSessionOnly();
    void diagnosticNamesFollowTheLanguage();
    void refusedModemLinesNotedOnce();

private:
    QString comLink(int n) const { return m_dir->filePath(u"ports/COM"_s + QString::number(n)); }
    // Everything the console wrote to the line so far.
    QByteArray drain()
    {
        m_fromConsole += m_pty->readAvailable();
        return m_fromConsole;
    }
    void connectLink()
    {
        m_link->setComNumber(1);
        m_link->PortOpenClose();
        QVERIFY(m_link->isOpen());
        QTRY_COMPARE(drain(), kConnectBytes);
        m_fromConsole.clear();
        m_host.calls.clear();
    }
    // COM1's fixed default made to look like a real UART that leads to target, and the link
    // rebuilt over a catalogue that sees it.
    void useFixedDefault(const QString &target)
    {
        QVERIFY(QDir(m_dir->path()).mkpath(u"dev"_s));
        QVERIFY(QDir(m_dir->path()).mkpath(u"sys/ttyS0"_s));
        QFile type(m_dir->filePath(u"sys/ttyS0/type"_s));
        QVERIFY(type.open(QIODevice::WriteOnly));
        type.write("4\n");
        type.close();
        QVERIFY(QFile::link(target, m_dir->filePath(u"dev/ttyS0"_s)));
        m_link.reset();
        m_ports = std::make_unique<PortCatalogue>(QDir(m_dir->path()), m_dir->filePath(u"sys"_s),
                                                  m_dir->filePath(u"dev"_s));
        m_link = m_host.link(*m_state, *m_ports, m_clock, m_monotonic, QDir(m_dir->path()),
                             ModemLink::Timing{20, 50, 400});
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PseudoTerminal> m_pty;
    RecordingHost m_host;
    std::unique_ptr<ModemState> m_state;
    ManualClock m_clock{kNow};
    FakeMonotonicClock m_monotonic;
    std::unique_ptr<PortCatalogue> m_ports;
    std::unique_ptr<ModemLink> m_link;
    QByteArray m_fromConsole;
};

void TestModemLink::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_pty = std::make_unique<PseudoTerminal>();
    QVERIFY2(m_pty->isValid(), qPrintable(m_pty->errorString()));
    QVERIFY(m_pty->link(comLink(1)));
    m_host.reset();
    m_state = std::make_unique<ModemState>();
    // No sysfs entries: a ttyS fallback never counts as present, whatever this machine has.
    m_ports = std::make_unique<PortCatalogue>(QDir(m_dir->path()), m_dir->filePath(u"sys"_s));
    m_link = m_host.link(*m_state, *m_ports, m_clock, m_monotonic, QDir(m_dir->path()),
                         ModemLink::Timing{20, 50, 400});
    m_fromConsole.clear();
}

void TestModemLink::cleanup()
{
    m_link.reset();
    m_pty.reset();
}

void TestModemLink::timeCommand_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("command");
    QTest::newRow("2023") << qint64(0x6553F100) << u"A6553F100"_s;
    QTest::newRow("zero padded") << qint64(0xABC) << u"A00000ABC"_s;
    QTest::newRow("past 2106 not cut") << qint64(0x100000000) << u"A100000000"_s;
}

void TestModemLink::timeCommand()
{
    QFETCH(qint64, now);
    QFETCH(QString, command);
    QCOMPARE(ModemLink::timeCommand(now), command);
}

void TestModemLink::connectSequence_data()
{
    QTest::addColumn<bool>("supervision");
    QTest::newRow("supervision on") << true;
    QTest::newRow("supervision off") << false;
}

void TestModemLink::connectSequence()
{
    QFETCH(bool, supervision);
    m_host.enabled = supervision;
    m_host.pollActive = true; // as the first poll after start-up would be
    m_state->setGSMStatus(1);
    m_link->setComNumber(1);
    m_link->PortOpenClose();
    QVERIFY(m_link->isOpen());
    QVERIFY(m_state->portOpen());
    QCOMPARE(m_host.calls, (QStringList{u"log 104"_s, u"shown connected"_s, u"pause supervision"_s,
                                        u"resume supervision"_s}));
    // The poll restarts at its period in seconds, or stays off.
    QCOMPARE(m_host.pollActive, supervision);
    if (supervision)
        QCOMPARE(m_host.pollIntervalMs, 10000);
    QCOMPARE(m_state->GSMStatus(), 0);
    QCOMPARE(m_state->StatusMsg(), u"Готовност"_s);
    // The time command, then the version request, each one whole frame.
    QTRY_COMPARE(drain(), kConnectBytes);
}

void TestModemLink::disconnectSequence()
{
    connectLink();
    m_pty->write("\x02"
                 "A65A1B2C3011701\x03");
    QTRY_COMPARE(m_state->GSMStatus(), 1);
    m_link->PortOpenClose();
    QVERIFY(!m_link->isOpen());
    QVERIFY(!m_state->portOpen());
    QCOMPARE(m_host.calls,
             (QStringList{u"trace @@:Modem RESET"_s, u"shown disconnected"_s, u"log 105"_s}));
    QCOMPARE(m_state->GSMStatus(), 0);
    QCOMPARE(m_state->StatusMsg(), u"Готовност"_s);
}

void TestModemLink::failedConnect_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("not a terminal") << u"/dev/null"_s;
    QTest::newRow("vanished device") << u"/nonexistent/tty"_s;
    QTest::newRow("held by another program") << QString();
}

void TestModemLink::failedConnect()
{
    QFETCH(QString, target);
    QSerialPort other;
    if (target.isEmpty()) {
        other.setPortName(m_pty->slavePath());
        QVERIFY(other.open(QIODevice::ReadWrite));
    } else {
        QFile::remove(comLink(1));
        QVERIFY(QFile::link(target, comLink(1)));
    }
    m_link->setComNumber(1);
    m_link->PortOpenClose();
    QVERIFY(!m_link->isOpen());
    QCOMPARE(m_host.calls, QStringList{u"log 104"_s});
    QCOMPARE(m_state->StatusMsg(), u"Грешен или зает комуникационен канал!"_s);
    QCOMPARE(m_state->GSMStatus(), 0);
    QVERIFY(!m_state->portOpen());

    // Why it failed is not lost: the port's log of the next connect starts with it.
    other.close();
    QFile::remove(comLink(1));
    QVERIFY(QFile::link(m_pty->slavePath(), comLink(1)));
    m_link->PortOpenClose();
    QVERIFY(m_link->isOpen());
    m_link->PortOpenClose();
    QFile log(m_dir->filePath(u"APRO.LOG"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray events = log.readAll();
    QVERIFY2(events.contains("connect failed: "), events.constData());
}

void TestModemLink::portMissing_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("message");
    QTest::newRow("no port chosen") << 0 << u"error Порт COM0 не е намерен! Изберете порт!"_s;
    QTest::newRow("dangling link") << 2 << u"error Порт COM2 не е намерен! Изберете порт!"_s;
    QTest::newRow("regular file") << 3 << u"error Порт COM3 не е намерен! Изберете порт!"_s;
}

void TestModemLink::portMissing()
{
    QFETCH(int, port);
    QFETCH(QString, message);
    QVERIFY(QFile::link(m_dir->filePath(u"gone"_s), comLink(2)));
    QFile regular(m_dir->filePath(u"plain"_s));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(regular.fileName(), comLink(3)));

    m_link->setComNumber(port);
    QVERIFY(!m_link->PortPresent(port));
    m_link->toggleConnection();
    QCOMPARE(m_host.calls, QStringList{message});
    QVERIFY(!m_link->SendDataToModem(u"V"_s));
    QCOMPARE(m_host.calls, (QStringList{message, message}));
    QVERIFY(!m_link->isOpen());
}

void TestModemLink::sendOpensClosedPort()
{
    m_link->setComNumber(1);
    QVERIFY(m_link->SendDataToModem(u"D0888123456"_s));
    QVERIFY(m_link->isOpen());
    // Only the port opens: no event, no commands, no button change.
    QCOMPARE(m_host.calls, QStringList());
    m_link->SendMessageToModem(u"D"_s, QString());
    m_link->SendMessageToModem(u"A"_s, u"ignored"_s);
    QTRY_COMPARE(drain(), QByteArray("\x02"
                                     "D0888123456\x03\x02"
                                     "D\x03\x02"
                                     "A6553F100\x03"));
}

void TestModemLink::packetsAreHandledInOrder()
{
    connectLink();
    m_pty->write("noise\x03\x02X0888123456#0");
    QTest::qWait(20);
    m_pty->write("20\x03\x02"
                 "EF1\x03\x02\x03\x02VSIM800\x03");
    QTRY_COMPARE(m_host.calls.size(), 4);
    QCOMPARE(m_host.calls, (QStringList{u"trace @@:X0888123456#020"_s, u"parseSMS 0888123456|020"_s,
                                        u"TestOk"_s, u"trace SIM800"_s}));
    QTRY_COMPARE(drain(), QByteArray("\x02X\x03\x02M\x03"));
}

void TestModemLink::failingPacketDoesNotStopReception()
{
    connectLink();
    m_host.parseFailure = u"Cannot create file \"Devices.bin\". Disk full"_s;
    m_pty->write("\x02X1#020\x03\x02X2#021\x03");
    QTRY_COMPARE(m_host.calls.size(), 5);
    QCOMPARE(m_host.calls, (QStringList{u"trace @@:X1#020"_s, u"parseSMS 1|020"_s,
                                        u"error Cannot create file \"Devices.bin\". Disk full"_s,
                                        u"trace @@:X2#021"_s, u"parseSMS 2|021"_s}));
    // Both are acknowledged, the one whose handling failed too.
    QTRY_COMPARE(drain().count("\x02X\x03"), 2);
}

void TestModemLink::lostPortIsClosedOnceAndReconnected()
{
    connectLink();
    m_pty->close();
    QTRY_VERIFY(!m_link->isOpen());
    QCOMPARE(m_host.calls, (QStringList{u"shown disconnected"_s, u"log 105"_s}));
    QVERIFY(m_link->reconnecting());
    // Several checks go by while the adapter is away; none of them records anything.
    QTest::qWait(200);
    QCOMPARE(m_host.calls.size(), 2);

    m_pty = std::make_unique<PseudoTerminal>();
    QVERIFY(m_pty->link(comLink(1)));
    QTRY_VERIFY(m_link->isOpen());
    QCOMPARE(m_host.calls.mid(2, 2), (QStringList{u"log 104"_s, u"shown connected"_s}));
    QTRY_COMPARE(drain(), kConnectBytes);
    QVERIFY(!m_link->reconnecting());
}

void TestModemLink::startWaitsForAMissingPort_data()
{
    QTest::addColumn<int>("comNumber");
    QTest::addColumn<bool>("presentAtStart");
    QTest::addColumn<bool>("waits");
    QTest::newRow("present: connects at once") << 1 << true << false;
    QTest::newRow("missing: connects once it comes") << 1 << false << true;
    QTest::newRow("none chosen: left to the operator") << 0 << false << false;
}

void TestModemLink::startWaitsForAMissingPort()
{
    QFETCH(int, comNumber);
    QFETCH(bool, presentAtStart);
    QFETCH(bool, waits);
    if (!presentAtStart)
        QVERIFY(QFile::remove(comLink(1)));
    m_link->setComNumber(comNumber);
    m_link->connectAtStart();
    QCOMPARE(m_link->isOpen(), presentAtStart);
    QCOMPARE(m_link->reconnecting(), waits);
    if (presentAtStart) {
        QTRY_COMPARE(drain(), kConnectBytes);
        return;
    }
    // Checks go by while the controller is away; none records anything.
    QTest::qWait(200);
    QCOMPARE(m_host.calls, QStringList());

    QVERIFY(m_pty->link(comLink(1)));
    if (waits) {
        QTRY_VERIFY(m_link->isOpen());
        QCOMPARE(m_host.calls.mid(0, 2), (QStringList{u"log 104"_s, u"shown connected"_s}));
        QTRY_COMPARE(drain(), kConnectBytes);
        QVERIFY(!m_link->reconnecting());
    } else {
        QTest::qWait(200);
        QVERIFY(!m_link->isOpen());
    }
}

void TestModemLink::vanishedLinkIsNotReplacedByTheDefaultDevice()
{
    // COM1's fixed default exists and looks like a real UART: another controller sits there.
    PseudoTerminal other;
    QVERIFY(other.isValid());
    useFixedDefault(other.slavePath());
    connectLink();

    // The simulator ends and takes its link with it: COM1 now names the default device.
    m_pty.reset();
    QTRY_VERIFY(!m_link->isOpen());
    QVERIFY(m_ports->PortPresent(1));
    QTest::qWait(300);
    QVERIFY(!m_link->isOpen());
    // A send meanwhile finds the port missing rather than the other device.
    m_host.calls.clear();
    QVERIFY(!m_link->SendDataToModem(u"V"_s));
    QCOMPARE(m_host.calls, QStringList{u"error Порт COM1 не е намерен! Изберете порт!"_s});
    QCOMPARE(other.readAvailable(), QByteArray());

    // The controller comes back on its link and is used again.
    m_pty = std::make_unique<PseudoTerminal>();
    QVERIFY(m_pty->link(comLink(1)));
    QTRY_VERIFY(m_link->isOpen());
    QTRY_COMPARE(drain(), kConnectBytes);
    QCOMPARE(other.readAvailable(), QByteArray());

    // The operator's own connect looks the port up afresh.
    m_link->PortOpenClose();
    m_pty.reset();
    m_link->PortOpenClose();
    QVERIFY(m_link->isOpen());
    QByteArray toOther;
    QTRY_COMPARE((toOther += other.readAvailable()), kConnectBytes);
}

void TestModemLink::linkThatAppearsWinsOverAFailingDefault()
{
    // COM1's fixed default is listed but will not open as a serial line (busy, or a user not
    // yet allowed to use it); the controller's link comes only later.
    useFixedDefault(u"/dev/null"_s);
    QVERIFY(QFile::remove(comLink(1)));
    m_link->setComNumber(1);
    m_link->connectAtStart();
    QVERIFY(!m_link->isOpen());
    QVERIFY(m_link->reconnecting());
    // Failed attempts at the default back off instead of flooding the Event log.
    QTRY_COMPARE(m_link->reconnectDelayMs(), 400);
    const qsizetype attempts = m_host.calls.count(u"log 104"_s);

    QVERIFY(m_pty->link(comLink(1)));
    QTRY_VERIFY(m_link->isOpen());
    QTRY_COMPARE(drain(), kConnectBytes);
    QVERIFY(!m_link->reconnecting());
    QVERIFY(m_host.calls.count(u"log 104"_s) <= attempts + 2);
}

void TestModemLink::failedReconnectsBackOff()
{
    connectLink();
    m_pty->close();
    // Present (a character device) but not a serial line: every attempt fails.
    QVERIFY(QFile::link(u"/dev/null"_s, comLink(1)));
    QTRY_VERIFY(!m_link->isOpen());
    // Checks every 50 ms; each failed attempt doubles the wait, up to 400 ms here.
    QTRY_COMPARE(m_link->reconnectDelayMs(), 400);
    const qsizetype attempts = m_host.calls.count(u"log 104"_s);
    QVERIFY(attempts >= 3);
    QTest::qWait(500);
    QCOMPARE(m_link->reconnectDelayMs(), 400);
    QVERIFY(m_host.calls.count(u"log 104"_s) <= attempts + 2);
    QVERIFY(!m_link->isOpen());
    m_link->setComNumber(1);
    QFile::remove(comLink(1));
    m_link->PortOpenClose();
    // The operator's own connect ends the automatic attempts.
    QVERIFY(!m_link->reconnecting());
}

void TestModemLink::diagnosticsOfLastSessionOnly()
{
    connectLink();
    m_pty->write("\x02"
                 "EF0\x03");
    QTRY_COMPARE(m_host.calls, QStringList{u"EndTest"_s});
    m_link->PortOpenClose();
    m_link->PortOpenClose();
    QVERIFY(m_link->isOpen());
    m_link->PortOpenClose();
    QFile trace(m_dir->filePath(u"APRO.TRC"_s));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QCOMPARE(trace.readAll(), QByteArray("> \\x02V\\x03\n"));
    QFile log(m_dir->filePath(u"APRO.LOG"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray events = log.readAll();
    QVERIFY(events.contains(" sent 3 bytes\n"));
    QVERIFY(events.endsWith(" closed\n"));
    QVERIFY(!events.contains("received"));
}

void TestModemLink::diagnosticNamesFollowTheLanguage()
{
    const auto written = [this] {
        connectLink();
        m_link->PortOpenClose();
        const QStringList files = QDir(m_dir->path()).entryList({u"*.TRC"_s, u"*.LOG"_s});
        for (const QString &file : files)
            QFile::remove(m_dir->filePath(file));
        return files;
    };
    TranslationList list(u"FormGSM"_s);
    m_link->registerTranslations(list);
    const LanguageFile file = LanguageFile::parse("[FormGSM]\n43=PORT.TRC\n44=../PORT.LOG\n");
    list.apply(&file);
    // A name from a language file never leads out of the working directory.
    QCOMPARE(written(), (QStringList{u"PORT.LOG"_s, u"PORT.TRC"_s}));
    list.apply(nullptr);
    QCOMPARE(written(), (QStringList{u"APRO.LOG"_s, u"APRO.TRC"_s}));
}

void TestModemLink::refusedModemLinesNotedOnce()
{
    // A pseudo-terminal has no DTR or RTS. That is said once, not as errors at every open.
    const auto log = [this] {
        QFile file(m_dir->filePath(u"APRO.LOG"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    connectLink();
    m_link->PortOpenClose();
    QCOMPARE(log().count("no modem lines (DTR, RTS) on "), 1);
    QVERIFY(!log().contains("error"));

    // A command opens the closed port again without a new record: still the one note.
    QVERIFY(m_link->SendDataToModem(u"V"_s));
    QVERIFY(m_link->isOpen());
    m_link->PortOpenClose();
    QCOMPARE(log().count("no modem lines"), 1);
    QVERIFY(!log().contains("error"));

    // A new connect starts a new record, in which the same device goes unmentioned.
    QTRY_COMPARE(drain(), QByteArray("\x02V\x03"));
    m_fromConsole.clear();
    connectLink();
    m_link->PortOpenClose();
    QVERIFY(log().endsWith(" closed\n"));
    QVERIFY(!log().contains("no modem lines"));
    QVERIFY(!log().contains("error"));
}

QTEST_GUILESS_MAIN(TestModemLink)
#include "tst_modemlink.moc"
