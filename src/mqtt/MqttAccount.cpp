/*
 * Keeps the broker settings and the password in memory. Settings are loaded and saved through
 * IniFile; the password goes through asynchronous SecretStore requests whose answers arrive via
 * readDone and writeDone. While a read is pending m_password is an empty optional. onAnswer hands
 * each answer to SecretAnswer, reports any returned text to the operator, and emits changed when
 * the password in force may differ.
 */
#include "mqtt/MqttAccount.h"

#include "common/OperatorChannel.h"
#include "config/IniFile.h"
#include "config/SecretAnswer.h"
#include "config/SecretStore.h"
#include "i18n/MessageCatalogue.h"

MqttAccount::MqttAccount(IniFile &file, SecretStore &secrets, OperatorChannel &channel,
                         const MessageCatalogue &messages, QObject *parent)
    : QObject(parent)
    , m_file(file)
    , m_secrets(secrets)
    , m_channel(channel)
    , m_messages(messages)
{
    connect(&m_secrets, &SecretStore::readDone, this,
            [this](const QString &account, const SecretStore::Result &result) {
                onAnswer(account, result, true);
            });
    connect(&m_secrets, &SecretStore::writeDone, this,
            [this](const QString &account, const SecretStore::Result &result) {
                onAnswer(account, result, false);
            });
}

void MqttAccount::load()
{
    m_settings = MqttSettings::read(m_file);
    // Without a user the password is known to be empty, and the store is not asked.
    if (m_settings.user.isEmpty()) {
        m_password = QString();
    } else {
        // Cleared first, so password() reports "not answered yet" until readDone arrives.
        m_password.reset();
        m_secrets.read(MqttSettings::kPasswordAccount.toString());
    }
    emit changed();
}

void MqttAccount::save(const MqttSettings &settings, const std::optional<QString> &password)
{
    settings.write(m_file);
    // Computed before m_settings is overwritten; after the assignment the old user would be lost.
    const bool userAdded = m_settings.user.isEmpty() && !settings.user.isEmpty();
    // Unchanged settings with no new password, or an identical one, emit nothing, so saving
    // without edits does not reconnect.
    const bool same = settings == m_settings && (!password || password == m_password);
    m_settings = settings;
    if (password) {
        // In force at once, before the store confirms the write.
        m_password = *password;
        m_secrets.write(MqttSettings::kPasswordAccount.toString(), *password);
    } else if (userAdded) {
        // A password kept from an earlier user may wait in the store.
        m_password.reset();
        m_secrets.read(MqttSettings::kPasswordAccount.toString());
    }
    if (!same)
        emit changed();
}

void MqttAccount::onAnswer(const QString &account, const SecretFile::Result &result, bool wasRead)
{
    // Answers for other accounts sharing the store are ignored.
    if (account != MqttSettings::kPasswordAccount)
        return;
    // Captured before the answer is handled, because the handling can change m_password.
    const bool known = m_password.has_value();
    const QString message = SecretAnswer::take(
        result, wasRead, m_secrets.fileNameOf(account),
        [this](QStringView name) { return m_messages.text(name); }, m_password);
    if (!message.isEmpty())
        m_channel.report(message);
    // A write that went through changes nothing that is in force.
    if (wasRead || !known)
        emit changed();
}
