/*
 * Keeps the alert settings from the settings file and the mail password from the secret store, and
 * hands all three (settings, password, site) to the AlertCenter through applyNow after every load,
 * save, site change and store answer. The store answers later, through readDone and writeDone;
 * both go to onAnswer, and the flag tells a read from a write.
 */
#include "alerts/AlertAccount.h"

#include "alerts/AlertCenter.h"
#include "common/OperatorChannel.h"
#include "config/IniFile.h"
#include "config/SecretAnswer.h"
#include "config/SecretStore.h"
#include "i18n/MessageCatalogue.h"

AlertAccount::AlertAccount(IniFile &file, SecretStore &secrets, AlertCenter &center,
                           OperatorChannel &channel, const MessageCatalogue &messages,
                           QObject *parent)
    : QObject(parent)
    , m_file(file)
    , m_secrets(secrets)
    , m_center(center)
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

void AlertAccount::load(const QString &site)
{
    m_site = site;
    m_settings = AlertSettings::read(m_file);
    // Without a user no password is asked for; with one, alerts are filed from now on but
    // sent only once the store has answered.
    if (m_settings.user.isEmpty()) {
        // An empty string, not nullopt: with no user there is nothing to wait for, so the center
        // can send at once.
        m_password = QString();
    } else {
        // With the password unknown (nullopt), AlertCenter::pushSetup gives the delivery worker no
        // setup, so alerts pile up in the outbox until onAnswer applies again.
        m_password.reset();
        m_secrets.read(AlertSettings::kPasswordAccount.toString());
    }
    applyNow();
}

void AlertAccount::save(const AlertSettings &settings, const std::optional<QString> &password,
                        const QString &site)
{
    settings.write(m_file);
    m_settings = settings;
    m_site = site;
    // In force at once, so that a test message right after uses it; the store's answer only
    // matters when it refuses.
    if (password) {
        m_password = *password;
        m_secrets.write(AlertSettings::kPasswordAccount.toString(), *password);
    }
    applyNow();
}

void AlertAccount::setSite(const QString &site)
{
    m_site = site;
    applyNow();
}

void AlertAccount::onAnswer(const QString &account, const SecretFile::Result &result, bool wasRead)
{
    // Answers for any other account in the store are not this object's business.
    if (account != AlertSettings::kPasswordAccount)
        return;
    const QString message = SecretAnswer::take(
        result, wasRead, m_secrets.fileNameOf(account),
        [this](QStringView name) { return m_messages.text(name); }, m_password);
    if (!message.isEmpty())
        m_channel.report(message);
    // Applied after every answer for this account, whether or not a message was reported.
    applyNow();
}

void AlertAccount::applyNow()
{
    m_center.apply(m_settings, m_password, m_site);
    emit applied();
}
