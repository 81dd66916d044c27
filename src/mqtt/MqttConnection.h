#pragma once

#include <QByteArray>
#include <QString>

// Everything one connection to the broker needs, the password included: handed to the
// network thread and kept nowhere else.
struct MqttConnection
{
    QString host;
    quint16 port = 1883;
    bool tls = false;
    QString caFile; // with tls: empty trusts the system's certificate authorities
    QString user;
    QString password;
    QString clientId;
    int keepAlive = 60;
    bool protocolV5 = false;
    // The last will: the broker publishes it, retained, when the connection ends unasked.
    QByteArray willTopic;
    QByteArray willPayload;
};
