#pragma once

#include "config/SecretFile.h"
#include "mqtt/MqttSettings.h"

#include <QObject>
#include <QString>

#include <optional>

class IniFile;
class MessageCatalogue;
class OperatorChannel;
class SecretStore;

// The broker's settings where they are kept: "[Mqtt]" of the settings file, and the password in
// the secret store under its own account, never beside them. Says in the operator's words when
// the store refuses.
class MqttAccount final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttAccount)

public:
    MqttAccount(IniFile &file, SecretStore &secrets, OperatorChannel &channel,
                const MessageCatalogue &messages, QObject *parent = nullptr);

    const MqttSettings &settings() const { return m_settings; }
    // Nothing while the store has not answered; empty without a user or a stored password.
    const std::optional<QString> &password() const { return m_password; }

    // Start-up: reads the section and asks the store for the password when there is a user.
    void load();
    // The settings page's OK: writes the section (throws VarnelError when the file cannot be
    // written) and, when given, the new password; both are in force at once.
    void save(const MqttSettings &settings, const std::optional<QString> &password);

signals:
    // The settings or the password in force changed, or the store has answered.
    void changed();

private:
    void onAnswer(const QString &account, const SecretFile::Result &result, bool wasRead);

    IniFile &m_file;
    SecretStore &m_secrets;
    OperatorChannel &m_channel;
    const MessageCatalogue &m_messages;
    MqttSettings m_settings;
    std::optional<QString> m_password;
};
