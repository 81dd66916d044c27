/*
 * Keeps an account's password in step with the secret store. loadPassword and savePassword set the
 * password held here and ask the store. The store's later readDone or writeDone for this account
 * comes back through onAnswer. onAnswer lets SecretAnswer settle the password, passes any message
 * to the operator channel and emits changed.
 */
#include "config/SecretAccount.h"

#include "common/OperatorChannel.h"
#include "config/SecretAnswer.h"
#include "config/SecretStore.h"
#include "i18n/MessageCatalogue.h"

SecretAccountBase::SecretAccountBase(QString account, SecretStore &secrets,
                                     OperatorChannel &channel, const MessageCatalogue &messages,
                                     QObject *parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_secrets(secrets)
    , m_channel(channel)
    , m_messages(messages)
{
    connect(&m_secrets, &SecretStore::readDone, this,
            [this](const QString &answered, const SecretStore::Result &result) {
                onAnswer(answered, result, true);
            });
    connect(&m_secrets, &SecretStore::writeDone, this,
            [this](const QString &answered, const SecretStore::Result &result) {
                onAnswer(answered, result, false);
            });
}

void SecretAccountBase::loadPassword(bool hasUser)
{
    if (!hasUser) {
        m_password = QString();
        return;
    }
    // The password is set to nothing rather than to empty, so that password() shows the store has
    // not answered yet.
    m_password.reset();
    m_secrets.read(m_account);
}

void SecretAccountBase::savePassword(const std::optional<QString> &given, bool userAdded)
{
    if (given) {
        m_password = *given;
        m_secrets.write(m_account, *given);
    } else if (userAdded) {
        m_password.reset();
        m_secrets.read(m_account);
    }
}

void SecretAccountBase::onAnswer(const QString &account, const SecretFile::Result &result,
                                 bool wasRead)
{
    // The store answers every account on the same two signals, so this check ignores answers meant
    // for other accounts.
    if (account != m_account)
        return;
    const QString message = SecretAnswer::take(
        result, wasRead, m_secrets.fileNameOf(account),
        [this](QStringView name) { return m_messages.text(name); }, m_password);
    if (!message.isEmpty())
        m_channel.report(message);
    emit changed();
}
