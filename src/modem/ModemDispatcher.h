#pragma once

#include "modem/ModemRoles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <exception>

class ModemSender;
class ModemState;
class TraceSink;

// Acts on each packet the controller sends, by its type letter. Works on the received bytes
// and builds text only for what it hands on; values the displays already show are compared as
// bytes and not built again.
class ModemDispatcher final
{
public:
    ModemDispatcher(ModemState &state, ModemRoles roles, ModemSender &sender, TraceSink &trace);

    // One packet's content, framing removed. Throws what its collaborators throw; a failing
    // trace write is thrown only once the packet has been handled in full.
    void GSMDataPacketStringPacket(QByteArrayView data);

private:
    void statusReport(QByteArrayView packet);
    void traceLine(QByteArrayView packet);
    void testCallEnd(QByteArrayView packet);
    void modemVersion(QByteArrayView packet);
    void gsmVersion(QByteArrayView packet);
    void sms(QByteArrayView packet);
    void recordSms(QByteArrayView packet);
    void trace(const QString &line);
    void flushTrace();

    ModemState &m_state;
    ModemRoles m_roles;
    ModemSender &m_sender;
    TraceSink &m_trace;
    QString m_line;  // trace lines are formatted here, one after the other
    QString m_stamp; // the controller's clock as the last trace line showed it
    qint64 m_stampClock = 0;
    std::exception_ptr m_traceFailure; // waits to be thrown after the packet's own work
};
