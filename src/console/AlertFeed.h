#pragma once

#include "alerts/AlertCenter.h"
#include "alerts/AlertSettings.h"
#include "config/IniFile.h"
#include "config/SecretAccount.h"
#include "config/SecretStore.h"
#include "console/SupervisionLoss.h"

#include <QObject>

class Console;

// E-mail alerts from what the console finds: the AlertCenter on the Event log's entries, the
// periodic test's summary, the loss of supervision (SupervisionLoss, at each tick) and every
// message to the operator; its settings from "[Alerts]" and its password from the secret store.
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
    const SupervisionLoss &supervisionLoss() const { return m_loss; }

private:
    // Hands the center the settings and password in force, for the site as named now.
    void apply();
    // The reason in the operator's language.
    QString reasonText(SupervisionLoss::Reason reason) const;

    Console &m_console;
    IniFile m_file;
    SecretStore m_secrets;
    AlertCenter m_center;
    SecretAccount<AlertSettings> m_account;
    SupervisionLoss m_loss;
};
