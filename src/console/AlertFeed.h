#pragma once

#include "alerts/AlertAccount.h"
#include "alerts/AlertCenter.h"
#include "config/IniFile.h"
#include "config/SecretStore.h"

#include <QObject>

class Console;

// E-mail alerts from what the console finds: the AlertCenter on the Event log's entries, the
// periodic test's summary, the link's loss and every message to the operator; its settings
// from "[Alerts]" and its password from the secret store.
class AlertFeed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertFeed)

public:
    AlertFeed(Console &console, const AlertCenter::Timing &timing, QObject *parent = nullptr);

    // Right after the settings are read, so that a table that does not load is already sent.
    void start();
    // The settings window's OK may have renamed the site.
    void siteChanged();

    const AlertSettings &settings() const { return m_account.settings(); }
    // Throws VarnelError when the settings file cannot be written.
    void save(const AlertSettings &settings, const std::optional<QString> &password);
    void sendTest(const AlertSettings &settings, const std::optional<QString> &password)
    {
        m_center.sendTest(settings, password);
    }
    AlertCenter &center() { return m_center; }

private:
    Console &m_console;
    IniFile m_file;
    SecretStore m_secrets;
    AlertCenter m_center;
    AlertAccount m_account;
};
