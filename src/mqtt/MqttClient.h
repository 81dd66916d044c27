#pragma once

#include "mqtt/MqttConnection.h"
#include "mqtt/MqttFault.h"

#include <QList>
#include <QObject>

#include <memory>
#include <thread>

// One broker, reached from a network thread of its own: it connects, publishes what it is
// given and, when the connection fails or ends, tries again after a pause that doubles each
// time up to a bound. Every connection is numbered; a message is queued for one connection and
// dropped when that connection is gone, so whoever publishes decides what to send again.
// Everything is sent at QoS 1. Nothing here waits on the network on the caller's thread; the
// signals arrive on it queued.
//
// libmosquitto's own loop thread (mosquitto_loop_start) ends for good after a TLS, login or
// name failure; this thread drives mosquitto_loop itself so that every cause is tried again.
class MqttClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttClient)

public:
    struct Message
    {
        QByteArray topic;
        QByteArray payload;
        bool retain = false;
        quint64 tag = 0; // non-zero: delivered() names it once the broker acknowledged it
    };

    struct Timing
    {
        int firstRetryMs = 1000;
        int maxRetryMs = 60000;
        int connectTimeoutMs = 15000; // from the first packet to the broker's answer
    };

    explicit MqttClient(const MqttConnection &connection, QObject *parent = nullptr);
    MqttClient(const MqttConnection &connection, const Timing &timing, QObject *parent = nullptr);
    // Ends the network thread as stop does with no farewell: the connection is closed cleanly,
    // so the broker does not send the last will.
    ~MqttClient() override;

    void start();
    // Queues message for connection session; dropped when that connection is not the current.
    void publish(quint64 session, const Message &message);
    // Sends farewell on the connection, if there is one, waits at most timeoutMs for the broker
    // to acknowledge it and disconnects cleanly, so the last will is not sent. For the end of
    // the program only: this one waits. Returns whether the farewell was acknowledged.
    bool stop(const QList<Message> &farewell, int timeoutMs);

    // One connection, made and closed again at once, for the operator's test of the settings:
    // what kept it from being made, or MqttFault::None. Waits for the broker up to timeoutMs
    // (a host name is resolved before that starts), so it belongs on a worker thread.
    static MqttFault tryConnection(const MqttConnection &connection, int timeoutMs);

signals:
    void connected(quint64 session);
    // A connection that had been made ended; it is tried again.
    void connectionEnded(quint64 session, MqttFault fault);
    // A connection could not be made; it is tried again.
    void attemptFailed(MqttFault fault);
    void delivered(quint64 session, quint64 tag);

private:
    // What the network thread shares with this object; it outlives it while the thread ends.
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
