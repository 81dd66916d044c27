#pragma once

#include <QByteArray>

class ModemHost;
class ModemSender;
class ModemState;
class TraceSink;

// Acts on each packet the controller sends, by its type letter. Keeps no state of its own.
class ModemDispatcher
{
public:
    ModemDispatcher(ModemState &state, ModemHost &host, ModemSender &sender, TraceSink &trace);

    // One packet's content, framing removed. Throws what its collaborators throw.
    void GSMDataPacketStringPacket(const QByteArray &data);

private:
    void statusReport(QStringView text);
    void traceLine(QStringView text);
    void testCallEnd(QStringView text);
    void supervisionSwitch();
    void gsmVersion(QStringView text);
    void sms(QStringView text);

    ModemState &m_state;
    ModemHost &m_host;
    ModemSender &m_sender;
    TraceSink &m_trace;
};
