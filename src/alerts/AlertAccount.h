#pragma once

#include "alerts/AlertSettings.h"
#include "config/SecretFile.h"

#include <QObject>
#include <QString>

#include <optional>

class AlertCenter;
class IniFile;
class MessageCatalogue;
class OperatorChannel;
class SecretStore;

// The alerts' settings where they are kept: "[Alerts]" of the settings file, and the mail
// server's password in the secret store, never beside them. Hands both to the AlertCenter once
// the store has answered, and says in the operator's words when the store refuses.
class AlertAccount final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertAccount)

public:
    AlertAccount(IniFile &file, SecretStore &secrets, AlertCenter &center, OperatorChannel &channel,
                 const MessageCatalogue &messages, QObject *parent = nullptr);

    const AlertSettings &settings() const { return m_settings; }

    // Start-up: reads the section and asks the store for the password.
    void load(const QString &site);
    // The settings page's OK: writes the section (throws VarnelError when the file cannot be
    // written) and, when given, the new password; both are in force at once.
    void save(const AlertSettings &settings, const std::optional<QString> &password,
              const QString &site);
    // The site's name changed.
    void setSite(const QString &site);

signals:
    // The center has the settings and password now in force.
    void applied();

private:
    // Applies what is in force unless the store failed in a way the operator must hear of.
    void onAnswer(const QString &account, const SecretFile::Result &result, bool wasRead);
    void applyNow();

    IniFile &m_file;
    SecretStore &m_secrets;
    AlertCenter &m_center;
    OperatorChannel &m_channel;
    const MessageCatalogue &m_messages;
    AlertSettings m_settings;
    std::optional<QString> m_password; // nothing while the store has not answered
    QString m_site;
};
