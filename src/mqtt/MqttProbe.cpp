#include "mqtt/MqttProbe.h"

#include "mqtt/MqttClient.h"

#include <QMetaObject>

#include <mutex>
#include <thread>

// What a try's thread tells, and whether its answer is still wanted.
struct MqttProbe::Listener
{
    std::mutex mutex;
    MqttProbe *probe = nullptr; // null once the probe is gone
    quint64 latest = 0;

    void answer(quint64 attempt, MqttFault fault)
    {
        std::lock_guard lock(mutex);
        if (!probe || attempt != latest)
            return;
        MqttProbe *target = probe;
        QMetaObject::invokeMethod(
            target,
            [target, attempt, fault, self = this] {
                // A newer try may have started while this answer was on its way.
                bool current = false;
                {
                    std::lock_guard again(self->mutex);
                    current = attempt == self->latest;
                }
                if (current)
                    emit target->answered(fault);
            },
            Qt::QueuedConnection);
    }
};

MqttProbe::MqttProbe(int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_listener(std::make_shared<Listener>())
    , m_timeoutMs(timeoutMs)
{
    m_listener->probe = this;
}

MqttProbe::~MqttProbe()
{
    std::lock_guard lock(m_listener->mutex);
    m_listener->probe = nullptr;
}

void MqttProbe::start(const MqttConnection &connection)
{
    quint64 attempt = 0;
    {
        std::lock_guard lock(m_listener->mutex);
        attempt = ++m_listener->latest;
    }
    // Detached: a host name being resolved cannot be cut short, and nobody waits for it.
    std::thread([listener = m_listener, connection, attempt, timeoutMs = m_timeoutMs] {
        listener->answer(attempt, MqttClient::tryConnection(connection, timeoutMs));
    }).detach();
}
