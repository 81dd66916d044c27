#include "modem/ModemDispatcher.h"

#include "common/CodePage.h"
#include "common/UnixTime.h"
#include "modem/HexField.h"
#include "modem/ModemHost.h"
#include "modem/ModemSender.h"
#include "modem/ModemState.h"
#include "modem/TraceSink.h"

#include <algorithm>
#include <limits>

ModemDispatcher::ModemDispatcher(ModemState &state, ModemHost &host, ModemSender &sender,
                                 TraceSink &trace)
    : m_state(state), m_host(host), m_sender(sender), m_trace(trace)
{
}

void ModemDispatcher::GSMDataPacketStringPacket(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    // The protocol is ASCII; only SMS text may need the code page, and its converter is costly.
    const bool ascii = std::all_of(data.begin(), data.end(), [](char c) { return c >= 0; });
    const QString text = ascii ? QString::fromLatin1(data) : CodePage::decode(data);
    switch (data.front()) {
    case 'A':
        statusReport(text);
        break;
    case 'C':
        traceLine(text);
        break;
    case 'E':
        testCallEnd(text);
        break;
    case 'M':
        m_state.setModemVersion(QStringLiteral("Модем:") + text.mid(1));
        break;
    case 'S':
        supervisionSwitch();
        break;
    case 'V':
        gsmVersion(text);
        break;
    case 'X':
        sms(text);
        break;
    default:
        break;
    }
}

void ModemDispatcher::statusReport(QStringView text)
{
    // Letter and controller clock (positions 1-9) are skipped; the clock is not used here.
    // A packet cut short yields short (possibly empty) fields.
    const QStringView rest = text.mid(9);
    const auto flags = static_cast<quint8>(HexField::value(rest.left(2)));
    const QStringView signal = rest.mid(2).left(2);
    const QStringView status = rest.mid(4);
    m_state.setModemFlags(flags);
    m_state.setGSMStatus(static_cast<quint8>(HexField::value(status) & 0xFF));
    m_state.setRssiText(QStringLiteral("RSSI : ") + signal.toString());
    if (flags & 0x01)
        m_trace.TraceWrite(QStringLiteral("@@:Modem RESET"));
    m_state.reportStatus();
}

void ModemDispatcher::traceLine(QStringView text)
{
    const qint64 clock = HexField::time(text.mid(1).left(8));
    m_trace.TraceWrite(UnixTime::traceFormat(clock) + u' ' + text.mid(9).toString());
    m_trace.flush();
}

void ModemDispatcher::testCallEnd(QStringView text)
{
    if (text.mid(1).left(2) == u"F1")
        m_host.setTestOk();
    else
        m_host.setEndTest();
}

void ModemDispatcher::supervisionSwitch()
{
    // After "S" the same setting counts minutes, until the next connect or settings confirmation.
    m_host.stopSupervisionTimer();
    const qint64 interval = qint64(m_host.supervisionPeriod()) * 60000;
    m_host.startSupervisionTimer(int(qBound(qint64(0), interval, qint64(std::numeric_limits<int>::max()))));
}

void ModemDispatcher::gsmVersion(QStringView text)
{
    const QString version = text.mid(1).toString();
    m_state.setGsmVersion(QStringLiteral("GSM:") + version);
    m_trace.TraceWrite(version);
    m_sender.SendDataToModem(QStringLiteral("M"));
}

void ModemDispatcher::sms(QStringView text)
{
    // The acknowledgement goes out first, whatever the packet holds.
    m_sender.SendDataToModem(QStringLiteral("X"));
    m_trace.TraceWrite(QStringLiteral("@@:") + text.toString());
    const qsizetype hash = text.indexOf(u'#');
    if (hash < 0)
        return;
    m_host.parseSMS(text.mid(1, hash - 1).toString(), text.mid(hash + 1).toString());
}
