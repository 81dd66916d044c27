#pragma once

#include "config/IniFile.h"
#include "config/SecretFile.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class MessageCatalogue;
class OperatorChannel;
class SecretStore;

// The password half of a SecretAccount: kept in the secret store under an account of its own,
// never beside the settings, and what the store refuses told in the operator's words.
class SecretAccountBase : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecretAccountBase)

public:
    // Nothing while the store has not answered; empty without a user or a stored password.
    const std::optional<QString> &password() const { return m_password; }

signals:
    // The settings or the password in force may have changed: read, saved, or the store
    // answered. Those that follow the account compare with what they use.
    void changed();

protected:
    SecretAccountBase(QString account, SecretStore &secrets, OperatorChannel &channel,
                      const MessageCatalogue &messages, QObject *parent);
    ~SecretAccountBase() override = default;

    // Start-up: with a user the store is asked; without one there is no password.
    void loadPassword(bool hasUser);
    // A password given is in force at once and stored; a user just added takes the password the
    // store may keep from an earlier one.
    void savePassword(const std::optional<QString> &given, bool userAdded);

private:
    void onAnswer(const QString &account, const SecretFile::Result &result, bool wasRead);

    QString m_account;
    SecretStore &m_secrets;
    OperatorChannel &m_channel;
    const MessageCatalogue &m_messages;
    std::optional<QString> m_password;
};

// One service's settings where they are kept: its section of the settings file
// (Settings::read, Settings::write) and its password (under Settings::kPasswordAccount) in the
// secret store. The mail server's account and the broker's are this one class.
template <class Settings> class SecretAccount final : public SecretAccountBase
{
public:
    SecretAccount(IniFile &file, SecretStore &secrets, OperatorChannel &channel,
                  const MessageCatalogue &messages, QObject *parent = nullptr)
        : SecretAccountBase(Settings::kPasswordAccount.toString(), secrets, channel, messages,
                            parent)
        , m_file(file)
    {
    }

    const Settings &settings() const { return m_settings; }

    // Start-up: reads the section and asks the store for the password when there is a user.
    void load()
    {
        m_settings = Settings::read(m_file);
        loadPassword(!m_settings.user.isEmpty());
        emit changed();
    }

    // The settings page's OK: writes the section (throws VarnelError when the file cannot be
    // written) and, when given, the new password; both are in force at once.
    void save(const Settings &settings, const std::optional<QString> &password)
    {
        settings.write(m_file);
        const bool userAdded = m_settings.user.isEmpty() && !settings.user.isEmpty();
        m_settings = settings;
        savePassword(password, userAdded);
        emit changed();
    }

private:
    IniFile &m_file;
    Settings m_settings;
};
