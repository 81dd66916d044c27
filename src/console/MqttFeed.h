#pragma once

#include "config/IniFile.h"
#include "config/SecretAccount.h"
#include "config/SecretStore.h"
#include "mqtt/MqttProbe.h"
#include "mqtt/MqttSettings.h"
#include "mqtt/SitePublisher.h"

#include <QObject>

#include <memory>
#include <optional>

class Console;

// The site's state and Event log to the broker that "[Mqtt]" names, when it names one: read at
// start-up once the Event log is loaded, with the password from the secret store, the state
// handed on with each tick, started again with what the settings page saves, a goodbye at exit.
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

    const MqttSettings &settings() const { return m_account.settings(); }
    // The settings page's OK. A value that cannot be a topic, or a missing host, is told to the
    // operator and nothing is kept: returns false. Throws VarnelError when the settings file
    // cannot be written.
    bool save(const MqttSettings &settings, const std::optional<QString> &password);
    // Tries the broker that settings name, with password when typed, else the one in force;
    // the answer comes as testAnswered.
    void testConnection(const MqttSettings &settings, const std::optional<QString> &password);

signals:
    // In the operator's words: the broker accepted the connection, or why it did not.
    void testAnswered(const QString &text);

private:
    // Publishes with what is in force now, ending what was published before.
    void restart();
    void tryWaitingTest();
    SiteState siteState() const;

    Console &m_console;
    IniFile m_file;
    SecretStore m_secrets;
    SecretAccount<MqttSettings> m_account;
    // What the publisher was last started with: the account says it may have changed more often
    // than it does (the store's answer to a write, a page saved as it was).
    struct InForce
    {
        MqttSettings settings;
        std::optional<QString> password;
        bool operator==(const InForce &) const = default;
    };
    std::optional<InForce> m_inForce;
    MqttProbe m_probe;
    QString m_probedBroker;
    std::optional<MqttSettings> m_waitingTest;
    std::optional<QString> m_typedForTest;
    bool m_running = false;
    std::unique_ptr<SitePublisher> m_publisher;
};
