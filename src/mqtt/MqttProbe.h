#pragma once

#include "mqtt/MqttConnection.h"
#include "mqtt/MqttFault.h"

#include <QObject>

#include <memory>

// The operator's "Test connection": one connection to the broker tried on a thread of its own,
// so the window thread never waits for the network. Only the answer to the latest try is given;
// a try still running when the probe goes is left to end by itself and its answer dropped.
class MqttProbe final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttProbe)

public:
    static constexpr int kDefaultTimeoutMs = 10000;

    explicit MqttProbe(int timeoutMs = kDefaultTimeoutMs, QObject *parent = nullptr);
    ~MqttProbe() override;

    void start(const MqttConnection &connection);

signals:
    // MqttFault::None: the broker accepted the connection.
    void answered(MqttFault fault);

private:
    struct Listener;
    std::shared_ptr<Listener> m_listener;
    int m_timeoutMs;
};
