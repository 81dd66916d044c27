#pragma once

#include "mqtt/SitePublisher.h"

#include <QObject>

#include <memory>

class Console;

// The site's state and Event log to the broker that "[Mqtt]" names, when it names one: read at
// start-up once the Event log is loaded, the state handed on with each tick, a goodbye at exit.
class MqttFeed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttFeed)

public:
    explicit MqttFeed(Console &console, QObject *parent = nullptr);
    ~MqttFeed() override;

    void start();
    void publishState();
    void stop();

private:
    SiteState siteState() const;

    Console &m_console;
    std::unique_ptr<SitePublisher> m_publisher;
};
