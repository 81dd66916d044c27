/*
 * Keeps what the controller last reported: the status byte, the flags, the status message, the
 * RSSI and version texts, and whether the port is open. Plain setters only store; the RSSI and
 * version setters also emit a signal when the text differs; reportStatus re-emits the stored
 * status byte whenever it is called.
 */
#include "modem/ModemState.h"

#include "i18n/MessageCatalogue.h"

ModemState::ModemState(QObject *parent)
    : QObject(parent)
{
}

std::array<bool, 6> ModemState::indicators(quint8 status)
{
    if (!(status & 0x01))
        return {false, true, true, true, true, false};
    std::array<bool, 6> words{};
    // Bit i of the status fills word i, so 0x21 (bits 0 and 5) gives present and registered yes
    // and the four troubles no.
    for (int bit = 0; bit < 6; ++bit)
        words[static_cast<size_t>(bit)] = status & (1u << bit);
    return words;
}

void ModemState::setGSMStatus(quint8 status)
{
    m_gsmStatus = status;
}

void ModemState::setModemFlags(quint8 flags)
{
    m_modemFlags = flags;
}

void ModemState::setStatusMsg(const QString &text)
{
    m_statusMsg = text;
}

void ModemState::setRssiText(const QString &text)
{
    // Equal text returns early, so listeners see no signal for a repeated report.
    if (m_rssiText == text)
        return;
    m_rssiText = text;
    emit rssiTextChanged(text);
}

void ModemState::setPortOpen(bool open)
{
    m_portOpen = open;
}

void ModemState::setModemVersion(const QString &text)
{
    if (m_modemVersion == text)
        return;
    m_modemVersion = text;
    emit modemVersionChanged(text);
}

void ModemState::setGsmVersion(const QString &text)
{
    if (m_gsmVersion == text)
        return;
    m_gsmVersion = text;
    emit gsmVersionChanged(text);
}

void ModemState::reportStatus()
{
    emit statusReported(m_gsmStatus);
}

QStringView ModemState::statusHolder(const MessageCatalogue &messages) const
{
    // A language file may leave holders empty; an empty message says nothing of its source.
    if (m_statusMsg.isEmpty())
        return {};
    // Checks the message against each holder's text in the given catalogue; the first match wins,
    // so if two holders share a text the earlier one in this list is returned.
    for (QStringView holder : {u"lblstrNotInit", u"lblstrReady", u"lblstrNotReadyMissing"}) {
        if (m_statusMsg == messages.text(holder))
            return holder;
    }
    // A message that matches none of the three holders' texts yields an empty view.
    return {};
}
