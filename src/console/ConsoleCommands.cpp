/*
 * Carries out the windows' commands on the Console's parts. Almost every command goes through run,
 * which does nothing once the console has closed and otherwise runs the step under the operator
 * channel's guard. Commands that return a flag keep false when the step does not run or throws.
 * The constructor routes Backup's after-restore callback to reloadRestored and re-emits the test
 * answers of the alert center and MQTT feed as this object's signals. SettingsCommand asks for its
 * window through a callback that emits settingsDialogRequested.
 */
#include "console/ConsoleCommands.h"

#include "console/Console.h"

using namespace Qt::StringLiterals;

ConsoleCommands::ConsoleCommands(Console &console, QObject *parent)
    : QObject(parent)
    , m_console(console)
    , m_settingsCommand(console.link(), console.settingsFile(), console.settings(),
                        [this] { emit settingsDialogRequested(); })
{
    console.backup().setAfterRestore(
        [this](const QStringList &restored) { reloadRestored(restored); });
    connect(&console.alerts().center(), &AlertCenter::testAnswered, this,
            &ConsoleCommands::alertTestAnswered);
    connect(&console.mqtt(), &MqttFeed::testAnswered, this, &ConsoleCommands::mqttTestAnswered);
}

// False when closed, else whatever guarded returns.
bool ConsoleCommands::run(const std::function<void()> &step)
{
    return !m_console.closed() && m_console.operatorChannel().guarded(step);
}

void ConsoleCommands::toggleConnection()
{
    run([this] {
        // The port number is copied from the settings at each toggle, so a port chosen in the
        // settings window is used on the next connect.
        m_console.link().setComNumber(m_console.settings().comNumber);
        m_console.link().toggleConnection();
    });
}

bool ConsoleCommands::startTest()
{
    bool started = false;
    run([&] { started = m_console.periodicTest().startTest(); });
    return started;
}

void ConsoleCommands::openSettings()
{
    run([this] { m_settingsCommand.openSettings(); });
}

void ConsoleCommands::settingsAccepted()
{
    // All three run in one lambda: if one throws, the ones after it do not run. The supervision
    // timer takes the new settings before the settings command finishes, and the alerts read the
    // site last.
    run([this] {
        m_console.supervision().applySettings();
        m_settingsCommand.settingsAccepted();
        m_console.alerts().siteChanged();
    });
}

void ConsoleCommands::settingsCancelled()
{
    run([this] { m_settingsCommand.settingsCancelled(); });
}

void ConsoleCommands::switchLanguage()
{
    run([this] { m_console.language().switchLanguage(); });
}

void ConsoleCommands::dial(const QString &phone)
{
    // The number is passed to the modem with the "D" command, unchecked.
    run([&] { m_console.link().SendMessageToModem(u"D"_s, phone); });
}

void ConsoleCommands::backUpNow()
{
    // The files are taken here; the archive is built on the writer's worker.
    run([this] { m_console.backupWriter().write(m_console.backup().takeSnapshot()); });
}

void ConsoleCommands::restoreBackup(const QString &archiveName)
{
    // A backup and a restore never overlap.
    run([&] {
        // Waiting here means a running backup finishes before any file is restored.
        m_console.backupWriter().waitForDone();
        m_console.backup().restore(archiveName);
    });
}

void ConsoleCommands::importContacts(const QString &databaseFile)
{
    run([&] { m_console.contactImport().importContacts(databaseFile); });
}

bool ConsoleCommands::registerClient(const QString &name, const QString &phone)
{
    bool started = false;
    run([&] { started = m_console.registration().start(name, phone); });
    return started;
}

void ConsoleCommands::removeCurrentClient()
{
    // Checked here too, because the client is read and the logbook written outside run.
    if (m_console.closed())
        return;
    // Read before removal, while the row and its device still exist.
    const ClientTables::Client client = m_console.clientTables().currentClient();
    const EventDevice removed = m_console.deviceTables().eventDeviceOf(client.phone, client.name);
    // Entry "029" is written whether or not this step failed, but only when the removed row had a
    // name or a phone.
    run([this] { m_console.clientTables().removeCurrentClient(); });
    // The row has left the table even when the save after it failed: the logbook shows which
    // lamp left supervision and when.
    if (!client.name.isEmpty() || !client.phone.isEmpty())
        m_console.eventLog().AddToLog(u"029", removed);
}

void ConsoleCommands::saveClients()
{
    run([this] { m_console.clientTables().SaveClients(); });
}

void ConsoleCommands::clientsEdited()
{
    run([this] { m_console.clientTables().LoadClient(); });
}

void ConsoleCommands::stopTest()
{
    run([this] { m_console.periodicTest().stopTest(); });
}

void ConsoleCommands::reloadRestored(const QStringList &restored)
{
    // An empty list means nothing was restored, so nothing is read again.
    if (restored.isEmpty())
        return;
    // This is not wrapped in run, so it has no closed check. Headers are set before LoadClient
    // rebuilds the Device table, and LoadClient is guarded so that waitForSaves still runs if it
    // fails.
    m_console.records().reload();
    m_console.clientTables().SetClientHeaders();
    m_console.operatorChannel().guarded([this] { m_console.clientTables().LoadClient(); });
    // The restore is done only once the Device table built from it is on the disk.
    m_console.records().waitForSaves();
}

// Reads go straight to the feed without run, so they still answer after shutdown.
AlertSettings ConsoleCommands::alertSettings() const
{
    return m_console.alerts().settings();
}

void ConsoleCommands::saveAlertSettings(const AlertSettings &settings,
                                        const std::optional<QString> &password)
{
    run([&] { m_console.alerts().save(settings, password); });
}

void ConsoleCommands::sendTestAlert(const AlertSettings &settings,
                                    const std::optional<QString> &password)
{
    run([&] { m_console.alerts().sendTest(settings, password); });
}

MqttSettings ConsoleCommands::mqttSettings() const
{
    return m_console.mqtt().settings();
}

bool ConsoleCommands::saveMqttSettings(const MqttSettings &settings,
                                       const std::optional<QString> &password)
{
    bool saved = false;
    // saved stays false when closed, when the step throws, or when the feed refuses the save.
    run([&] { saved = m_console.mqtt().save(settings, password); });
    return saved;
}

void ConsoleCommands::testMqttConnection(const MqttSettings &settings,
                                         const std::optional<QString> &password)
{
    run([&] { m_console.mqtt().testConnection(settings, password); });
}
