/*
 * Tests ModemDispatcher, which takes one packet string at a time and acts on its first letter. It
 * updates a ModemState and calls out to a host and a trace sink. A RecordingHost records each call
 * as a line of text, so the calls tests compare the whole sequence a packet causes; it can also be
 * told to fail trace writes. Further tests cover HexField parsing, status reports and their
 * indicator words, version texts, change signals, and a real TraceFile under a file-size limit.
 */
#include "common/VarnelError.h"
#include "modem/HexField.h"
#include "modem/ModemDispatcher.h"
#include "modem/ModemState.h"
#include "modem/TraceFile.h"
#include "support/FullDisk.h"
#include "support/ManualClock.h"
#include "support/RecordingHost.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using Indicators = std::array<bool, 6>;
// Registered so QTest can carry the six indicator words as a data column.
Q_DECLARE_METATYPE(Indicators)

class TestModemDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void hexField_data();
    void hexField();
    void calls_data();
    void calls();
    void failingTraceStopsNoPacket_data();
    void failingTraceStopsNoPacket();
    void fullDiskLosesNoSmsAndIsReportedOnce();
    void statusReport_data();
    void statusReport();
    void versions();
    void shownValuesFollowPackets_data();
    void shownValuesFollowPackets();
    void indicators_data();
    void indicators();
};

void TestModemDispatcher::hexField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<quint32>("value");
    // A field has a value only when every character is a hex digit and the value fits in 32 bits.
    // Otherwise it yields 0: empty, "0x", a blank or any other character. Leading zeros may run
    // past eight digits, but 100000000 is 2^32 and so yields 0.
    QTest::newRow("two digits") << u"17"_s << 0x17u;
    QTest::newRow("single digit") << u"1"_s << 1u;
    QTest::newRow("mixed case") << u"aF"_s << 0xAFu;
    QTest::newRow("empty") << QString() << 0u;
    QTest::newRow("prefix-like") << u"0x"_s << 0u;
    QTest::newRow("one bad char") << u"1G"_s << 0u;
    QTest::newRow("blank") << u" 1"_s << 0u;
    QTest::newRow("full 32 bits") << u"FFFFFFFF"_s << 0xFFFFFFFFu;
    QTest::newRow("leading zeros") << u"0000000001"_s << 1u;
    QTest::newRow("beyond 32 bits") << u"100000000"_s << 0u;
}

void TestModemDispatcher::hexField()
{
    QFETCH(QString, field);
    QFETCH(quint32, value);
    QCOMPARE(HexField::value(field), value);
}

void TestModemDispatcher::calls_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QStringList>("calls");
    // An SMS packet is traced with the "@@:" prefix, split at its first '#' into phone and text
    // for parseSMS, and acknowledged with "send X". Without a '#' it is traced and acknowledged
    // but not parsed.
    QTest::newRow("sms") << QByteArray("X0123456789#020")
                         << QStringList{u"trace @@:X0123456789#020"_s, u"parseSMS 0123456789|020"_s,
                                        u"send X"_s};
    QTest::newRow("sms without phone")
        << QByteArray("X#abc") << QStringList{u"trace @@:X#abc"_s, u"parseSMS |abc"_s, u"send X"_s};
    QTest::newRow("sms without hash")
        << QByteArray("X0123456789") << QStringList{u"trace @@:X0123456789"_s, u"send X"_s};
    QTest::newRow("sms text keeps further hashes")
        << QByteArray("X+359888#a#b")
        << QStringList{u"trace @@:X+359888#a#b"_s, u"parseSMS +359888|a#b"_s, u"send X"_s};
    QTest::newRow("sms in 8-bit code page")
        << QByteArray("X1#\xD2\xE5\xF1\xF2")
        << QStringList{u"trace @@:X1#Тест"_s, u"parseSMS 1|Тест"_s, u"send X"_s};
    QTest::newRow("bare X is acknowledged")
        << QByteArray("X") << QStringList{u"trace @@:X"_s, u"send X"_s};
    // A test call passes only with "F1" right after the E, and text after the result is ignored.
    // Anything else ends the test, including "f1" or a packet that is cut short.
    QTest::newRow("test call passed") << QByteArray("EF1") << QStringList{u"TestOk"_s};
    QTest::newRow("test call failed") << QByteArray("EF0") << QStringList{u"EndTest"_s};
    QTest::newRow("lower-case result fails") << QByteArray("Ef1") << QStringList{u"EndTest"_s};
    QTest::newRow("bare E fails") << QByteArray("E") << QStringList{u"EndTest"_s};
    QTest::newRow("result cut short") << QByteArray("EF") << QStringList{u"EndTest"_s};
    QTest::newRow("trailing text after result") << QByteArray("EF1xyz") << QStringList{u"TestOk"_s};
    // The version text is traced without the "@@:" prefix and answered with "send M".
    QTest::newRow("version answered with M")
        << QByteArray("VSIM900 R11") << QStringList{u"trace SIM900 R11"_s, u"send M"_s};
    // The eight hex digits after C are the controller clock in seconds, read as a signed 32-bit
    // value. FFFFFFFF is -1, one second before 1970, and "12", cut short, is 0x12 = 18 seconds. A
    // bad digit makes the whole field 0. The date has a two-digit day with the month and hour
    // unpadded, and the rest of the packet follows after one blank.
    QTest::newRow("controller trace line")
        << QByteArray("C65A1B2C3 power on")
        << QStringList{u"trace 12.1.2024 21:44:35  power on"_s, u"flush"_s};
    QTest::newRow("trace line before 1970")
        << QByteArray("CFFFFFFFFx") << QStringList{u"trace 31.12.1969 23:59:59 x"_s, u"flush"_s};
    QTest::newRow("trace line with bad clock")
        << QByteArray("C6553F1G0x") << QStringList{u"trace 01.1.1970 0:00:00 x"_s, u"flush"_s};
    QTest::newRow("trace line cut short")
        << QByteArray("C12") << QStringList{u"trace 01.1.1970 0:00:18 "_s, u"flush"_s};
    QTest::newRow("supervision switch to minutes")
        << QByteArray("S") << QStringList{u"supervision in minutes"_s};
    // The flags follow the clock in a status report: flags 01 traces a reset line and 02 traces
    // nothing.
    QTest::newRow("status report with reset flag")
        << QByteArray("A65A1B2C3011701") << QStringList{u"trace @@:Modem RESET"_s};
    QTest::newRow("status report without reset") << QByteArray("A65A1B2C3021701") << QStringList{};
    // A packet whose first byte is not a handled capital does nothing, even when a valid packet
    // follows that byte.
    QTest::newRow("empty packet") << QByteArray() << QStringList{};
    QTest::newRow("lower-case letter") << QByteArray("x1#020") << QStringList{};
    QTest::newRow("digit") << QByteArray("1") << QStringList{};
    QTest::newRow("control byte") << QByteArray("\x02X1#020") << QStringList{};
}

void TestModemDispatcher::calls()
{
    QFETCH(QByteArray, packet);
    QFETCH(QStringList, calls);
    RecordingHost host;
    ModemState state;
    // The RecordingHost serves as both host and trace, so trace writes land in the same call list.
    ModemDispatcher dispatcher(state, host.roles(), host, host);
    dispatcher.GSMDataPacketStringPacket(packet);
    QCOMPARE(host.calls, calls);
}

void TestModemDispatcher::failingTraceStopsNoPacket_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("sms") << QByteArray("X0123456789#020")
                         << QStringList{u"trace @@:X0123456789#020"_s, u"parseSMS 0123456789|020"_s,
                                        u"send X"_s};
    QTest::newRow("version still answered")
        << QByteArray("VSIM900 R11") << QStringList{u"trace SIM900 R11"_s, u"send M"_s};
    QTest::newRow("trace line flushed anyway")
        << QByteArray("C65A1B2C3 power on")
        << QStringList{u"trace 12.1.2024 21:44:35  power on"_s, u"flush"_s};
}

// The trace's failure comes out only after the packet has been handled in full.
void TestModemDispatcher::failingTraceStopsNoPacket()
{
    QFETCH(QByteArray, packet);
    QFETCH(QStringList, calls);
    RecordingHost host;
    // The RecordingHost is told to fail trace writes with this message.
    host.traceFailure = u"Cannot write file \"trace.txt\". No space left on device"_s;
    ModemState state;
    ModemDispatcher dispatcher(state, host.roles(), host, host);
    QString thrown;
    try {
        // Each of the packet's calls is recorded before VarnelError arrives here, including the
        // acknowledgement after the failed trace.
        dispatcher.GSMDataPacketStringPacket(packet);
    } catch (const VarnelError &error) {
        thrown = error.message();
    }
    QCOMPARE(host.calls, calls);
    QCOMPARE(thrown, host.traceFailure);

    // A status report with the reset flag still reaches the displays.
    host.calls.clear();
    QSignalSpy reported(&state, &ModemState::statusReported);
    // The reset line cannot be traced, yet the new status is still stored and reported.
    QVERIFY_THROWS_EXCEPTION(VarnelError, dispatcher.GSMDataPacketStringPacket("A65A1B2C3011701"));
    QCOMPARE(reported.size(), 1);
    QCOMPARE(state.GSMStatus(), 1);
}

void TestModemDispatcher::fullDiskLosesNoSmsAndIsReportedOnce()
{
    QTemporaryDir dir;
    ManualClock clock(1710237600);
    // The TraceFile writes trace.txt in the temporary directory, with times taken from the fixed
    // clock.
    TraceFile trace(QDir(dir.path()), clock);
    trace.open();
    RecordingHost host;
    ModemState state;
    ModemDispatcher dispatcher(state, host.roles(), host, trace);
    QStringList reports;
    const auto stream = [&](int count) {
        for (int i = 0; i < count; ++i) {
            try {
                // Each SMS has a different phone ending in 1000 + i, so the last of 300 ends in
                // 1299.
                dispatcher.GSMDataPacketStringPacket("X+35988800" + QByteArray::number(1000 + i) +
                                                     "#020");
            } catch (const VarnelError &error) {
                reports << error.message();
            }
        }
    };
    // While a FullDisk of this size is in scope, trace.txt stays within this many bytes, as the
    // size check below requires.
    constexpr rlim_t kLimit = 1024;
    {
        const FullDisk full(kLimit);
        stream(300);
    }
    // Every SMS is parsed and acknowledged although the trace fails. The whole full-disk spell
    // gives one report naming trace.txt.
    QCOMPARE(host.calls.count(u"send X"_s), 300);
    QCOMPARE(host.calls.filter(u"parseSMS "_s).size(), 300);
    QCOMPARE(host.calls.filter(u"parseSMS "_s).last(), u"parseSMS +359888001299|020"_s);
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().contains(u"trace.txt"_s), qPrintable(reports.first()));
    QVERIFY(QFileInfo(dir.filePath(u"trace.txt"_s)).size() <= qint64(kLimit));

    // Room again: the trace goes on, and a disk that fills up again is reported again.
    stream(10);
    QCOMPARE(reports.size(), 1);
    QVERIFY(QFileInfo(dir.filePath(u"trace.txt"_s)).size() > qint64(kLimit));
    {
        const FullDisk full(kLimit);
        stream(100);
    }
    QCOMPARE(reports.size(), 2);
    QCOMPARE(host.calls.filter(u"parseSMS "_s).size(), 410);
}

void TestModemDispatcher::statusReport_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("rssi");
    QTest::addColumn<bool>("ready");
    // After the A and eight clock digits, a report has two hex digits of flags, two characters of
    // signal and the rest as hex status, of which the low 8 bits are kept. For example,
    // "A65A1B2C3011721" gives flags 0x01, signal 17 and status 0x21. A bad field reads as 0, and
    // the signal is shown as received. Only the rows with status 1 expect ready.
    QTest::newRow("ready") << QByteArray("A65A1B2C3011701") << 0x01 << 0x01 << u"RSSI : 17"_s
                           << true;
    QTest::newRow("registered too is not ready")
        << QByteArray("A65A1B2C3011721") << 0x21 << 0x01 << u"RSSI : 17"_s << false;
    QTest::newRow("single digit status")
        << QByteArray("A65A1B2C300171") << 1 << 0 << u"RSSI : 17"_s << true;
    QTest::newRow("damaged status")
        << QByteArray("A65A1B2C300170x") << 0 << 0 << u"RSSI : 17"_s << false;
    QTest::newRow("low 8 bits of a long status")
        << QByteArray("A65A1B2C30017101") << 0x01 << 0 << u"RSSI : 17"_s << true;
    QTest::newRow("signal shown as received")
        << QByteArray("A65A1B2C300?x01") << 0x01 << 0 << u"RSSI : ?x"_s << true;
    QTest::newRow("bad flags read as 0")
        << QByteArray("A65A1B2C3Z11701") << 1 << 0 << u"RSSI : 17"_s << true;
    QTest::newRow("cut after flags")
        << QByteArray("A65A1B2C301") << 0 << 1 << u"RSSI : "_s << false;
    QTest::newRow("letter alone") << QByteArray("A") << 0 << 0 << u"RSSI : "_s << false;
}

void TestModemDispatcher::statusReport()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, status);
    QFETCH(int, flags);
    QFETCH(QString, rssi);
    QFETCH(bool, ready);
    RecordingHost host;
    ModemState state;
    // Starting from 0x3F shows that each report overwrites the status, even with the 0 of a
    // damaged field.
    state.setGSMStatus(0x3F);
    QSignalSpy reported(&state, &ModemState::statusReported);
    ModemDispatcher dispatcher(state, host.roles(), host, host);
    dispatcher.GSMDataPacketStringPacket(packet);
    QCOMPARE(state.GSMStatus(), status);
    QCOMPARE(state.ModemFlags(), flags);
    QCOMPARE(state.rssiText(), rssi);
    QCOMPARE(state.gsmReady(), ready);
    QCOMPARE(reported.size(), 1);
    // The signal carries the new status as a quint8.
    QCOMPARE(reported.first().first().value<quint8>(), status);
}

void TestModemDispatcher::versions()
{
    RecordingHost host;
    ModemState state;
    ModemDispatcher dispatcher(state, host.roles(), host, host);
    // Before any packet, both texts are bare prefixes.
    QCOMPARE(state.gsmVersion(), u"GSM:"_s);
    QCOMPARE(state.modemVersion(), u"Модем:"_s);
    dispatcher.GSMDataPacketStringPacket("VSIM900");
    dispatcher.GSMDataPacketStringPacket("VSIM800");
    // An M packet sets the modem version and sends nothing. Each V packet replaces the GSM version
    // and is answered, which gives two "send M".
    dispatcher.GSMDataPacketStringPacket("M2.1");
    QCOMPARE(state.gsmVersion(), u"GSM:SIM800"_s);
    QCOMPARE(state.modemVersion(), u"Модем:2.1"_s);
    QCOMPARE(host.calls.count(u"send M"_s), 2);
}

void TestModemDispatcher::shownValuesFollowPackets_data()
{
    QTest::addColumn<QList<QByteArray>>("packets");
    QTest::addColumn<QString>("rssi");
    QTest::addColumn<QString>("modem");
    QTest::addColumn<int>("changes"); // of the RSSI and modem version texts together

    // These two reports differ only in the signal, 17 against 23.
    const QByteArray status17("A65A1B2C3001701");
    const QByteArray status23("A65A1B2C3002301");
    // A repeat of the shown value emits no signal, so the same report twice gives 1 change, and
    // 17, 23, 17 gives 3.
    QTest::newRow("same signal twice")
        << QList<QByteArray>{status17, status17} << u"RSSI : 17"_s << u"Модем:"_s << 1;
    QTest::newRow("signal changes and back")
        << QList<QByteArray>{status17, status23, status17} << u"RSSI : 17"_s << u"Модем:"_s << 3;
    QTest::newRow("8-bit modem version twice")
        << QList<QByteArray>{"M\xD2\xE5\xF1\xF2", "M\xD2\xE5\xF1\xF2"} << QString()
        << u"Модем:Тест"_s << 1;
    // A single differing byte, or an empty version after a non-empty one, still counts as a
    // change.
    QTest::newRow("version differing in one byte")
        << QList<QByteArray>{"M2.1", "M2.2"} << QString() << u"Модем:2.2"_s << 2;
    QTest::newRow("empty version after one")
        << QList<QByteArray>{"M2.1", "M"} << QString() << u"Модем:"_s << 2;
}

// The dispatcher skips building texts the displays already show; it must never skip a change.
void TestModemDispatcher::shownValuesFollowPackets()
{
    QFETCH(QList<QByteArray>, packets);
    QFETCH(QString, rssi);
    QFETCH(QString, modem);
    QFETCH(int, changes);
    RecordingHost host;
    ModemState state;
    QSignalSpy rssiChanged(&state, &ModemState::rssiTextChanged);
    QSignalSpy modemChanged(&state, &ModemState::modemVersionChanged);
    ModemDispatcher dispatcher(state, host.roles(), host, host);
    for (const QByteArray &packet : packets)
        dispatcher.GSMDataPacketStringPacket(packet);
    QCOMPARE(state.rssiText(), rssi);
    QCOMPARE(state.modemVersion(), modem);
    QCOMPARE(rssiChanged.size() + modemChanged.size(), changes);
}

void TestModemDispatcher::indicators_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<Indicators>("words");
    // Word 0 is bit 0 of the status. With bit 0 set, 0x01 leaves the other words off, 0x21 also
    // sets word 5, and 0x3F sets every word. With bit 0 clear, words 1 to 4 are on and word 5 is
    // off whatever the other bits, as 0x3E shows.
    QTest::newRow("ready") << 0x01 << Indicators{true, false, false, false, false, false};
    QTest::newRow("all bits") << 0x3F << Indicators{true, true, true, true, true, true};
    QTest::newRow("registered") << 0x21 << Indicators{true, false, false, false, false, true};
    QTest::newRow("no module") << 0x00 << Indicators{false, true, true, true, true, false};
    QTest::newRow("no module, other bits set")
        << 0x3E << Indicators{false, true, true, true, true, false};
}

void TestModemDispatcher::indicators()
{
    QFETCH(int, status);
    QFETCH(Indicators, words);
    // indicators is static and depends on the status byte alone.
    QCOMPARE(ModemState::indicators(static_cast<quint8>(status)), words);
}

QTEST_GUILESS_MAIN(TestModemDispatcher)
#include "tst_modemdispatcher.moc"
