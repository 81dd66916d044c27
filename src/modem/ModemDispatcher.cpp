#include "modem/ModemDispatcher.h"

#include "common/CodePage.h"
#include "common/UnixTime.h"
#include "modem/HexField.h"
#include "modem/ModemSender.h"
#include "modem/ModemState.h"
#include "modem/TraceSink.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Part of a packet as QStringView::mid would cut its text: a start or length past the end
// gives what is there, possibly nothing. The code page has one byte per character, so byte
// and character positions agree.
QByteArrayView field(QByteArrayView packet, qsizetype pos, qsizetype length = -1)
{
    if (pos >= packet.size())
        return {};
    const qsizetype left = packet.size() - pos;
    return packet.sliced(pos, length < 0 ? left : std::min(length, left));
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; });
}

QString textOf(QByteArrayView bytes)
{
    return CodePage::decode(bytes);
}

// Whether shown already reads prefix followed by the text of bytes.
bool showsAlready(const QString &shown, const QString &prefix, QByteArrayView bytes)
{
    if (!isAscii(bytes)) {
        return shown.startsWith(prefix) &&
               QStringView(shown).sliced(prefix.size()) == CodePage::decode(bytes);
    }
    // Status reports come several times a second: compared in place, one character each.
    if (shown.size() != prefix.size() + bytes.size())
        return false;
    const QChar *at = shown.constData();
    for (const QChar c : prefix) {
        if (*at++ != c)
            return false;
    }
    for (const char c : bytes) {
        if (*at++ != QLatin1Char(c))
            return false;
    }
    return true;
}

} // namespace

ModemDispatcher::ModemDispatcher(ModemState &state, ModemRoles roles, ModemSender &sender,
                                 TraceSink &trace)
    : m_state(state)
    , m_roles(roles)
    , m_sender(sender)
    , m_trace(trace)
{
}

void ModemDispatcher::GSMDataPacketStringPacket(QByteArrayView data)
{
    if (data.isEmpty())
        return;
    switch (data.front()) {
    case 'A':
        statusReport(data);
        break;
    case 'C':
        traceLine(data);
        break;
    case 'E':
        testCallEnd(data);
        break;
    case 'M':
        modemVersion(data);
        break;
    case 'S':
        m_roles.supervision.countInMinutes();
        break;
    case 'V':
        gsmVersion(data);
        break;
    case 'X':
        sms(data);
        break;
    default:
        break;
    }
    if (m_traceFailure)
        std::rethrow_exception(std::exchange(m_traceFailure, nullptr));
}

void ModemDispatcher::trace(const QString &line)
{
    // The trace is a record of what happened, never a condition for handling it.
    try {
        m_trace.TraceWrite(line);
    } catch (...) {
        if (!m_traceFailure)
            m_traceFailure = std::current_exception();
    }
}

void ModemDispatcher::flushTrace()
{
    try {
        m_trace.flush();
    } catch (...) {
        if (!m_traceFailure)
            m_traceFailure = std::current_exception();
    }
}

void ModemDispatcher::statusReport(QByteArrayView packet)
{
    // Letter and controller clock (positions 1-9) are skipped; the clock is not used here.
    // A packet cut short yields short (possibly empty) fields.
    const QByteArrayView rest = field(packet, 9);
    const auto flags = static_cast<quint8>(HexField::value(field(rest, 0, 2)));
    const QByteArrayView signal = field(rest, 2, 2);
    const QByteArrayView status = field(rest, 4);
    m_state.setModemFlags(flags);
    m_state.setGSMStatus(static_cast<quint8>(HexField::value(status) & 0xFF));
    const QString kRssi = u"RSSI : "_s;
    if (!showsAlready(m_state.rssiText(), kRssi, signal))
        m_state.setRssiText(kRssi + textOf(signal));
    if (flags & 0x01)
        trace(u"@@:Modem RESET"_s);
    m_state.reportStatus();
}

void ModemDispatcher::traceLine(QByteArrayView packet)
{
    const qint64 clock = HexField::time(field(packet, 1, 8));
    // The controller's lines come in bursts within one second of its clock.
    if (clock != m_stampClock || m_stamp.isEmpty()) {
        m_stamp = UnixTime::traceFormat(clock);
        m_stampClock = clock;
    }
    m_line.truncate(0);
    m_line.append(m_stamp).append(u' ');
    CodePage::appendDecoded(m_line, field(packet, 9));
    trace(m_line);
    flushTrace();
}

void ModemDispatcher::testCallEnd(QByteArrayView packet)
{
    if (field(packet, 1, 2) == QByteArrayView("F1"))
        m_roles.testCall.setTestOk();
    else
        m_roles.testCall.setEndTest();
}

void ModemDispatcher::modemVersion(QByteArrayView packet)
{
    const QString kModem = u"Модем:"_s;
    const QByteArrayView version = field(packet, 1);
    if (!showsAlready(m_state.modemVersion(), kModem, version))
        m_state.setModemVersion(kModem + textOf(version));
}

void ModemDispatcher::gsmVersion(QByteArrayView packet)
{
    const QString kGsm = u"GSM:"_s;
    const QString version = textOf(field(packet, 1));
    if (!showsAlready(m_state.gsmVersion(), kGsm, field(packet, 1)))
        m_state.setGsmVersion(kGsm + version);
    trace(version);
    m_sender.SendDataToModem(u"M"_s);
}

void ModemDispatcher::sms(QByteArrayView packet)
{
    // The message is recorded before the controller hears that it arrived, so that a stop in
    // between can only make the controller send it again, never lose it. The acknowledgement
    // goes out whatever the packet holds and however its handling ends.
    try {
        recordSms(packet);
    } catch (...) {
        m_sender.SendDataToModem(u"X"_s);
        throw;
    }
    m_sender.SendDataToModem(u"X"_s);
}

void ModemDispatcher::recordSms(QByteArrayView packet)
{
    m_line.truncate(0);
    m_line.append(u"@@:");
    CodePage::appendDecoded(m_line, packet);
    trace(m_line);
    const qsizetype hash = packet.indexOf('#');
    if (hash < 0)
        return;
    // The code page reads one character per byte: number and text are cut from the trace line
    // rather than decoded again.
    const QStringView text = QStringView(m_line).sliced(3);
    if (text.size() == packet.size())
        m_roles.sms.parseSMS(text.sliced(1, hash - 1).toString(), text.sliced(hash + 1).toString());
    else
        m_roles.sms.parseSMS(textOf(packet.sliced(1, hash - 1)), textOf(packet.sliced(hash + 1)));
}
