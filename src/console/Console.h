#pragma once

#include "common/OperatorChannel.h"
#include "config/Settings.h"
#include "config/SettingsCommand.h"
#include "config/SettingsFile.h"
#include "config/SettingsPanel.h"
#include "console/RunMarker.h"
#include "console/SystemTick.h"
#include "console/WindowCommands.h"
#include "i18n/LanguageList.h"
#include "i18n/LanguageSwitcher.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslationRegistry.h"
#include "modem/ModemLink.h"
#include "modem/ModemState.h"
#include "modem/PortCatalogue.h"
#include "modem/TraceFile.h"
#include "registration/ClientRegistration.h"
#include "registration/ClientTables.h"
#include "storage/Backup.h"
#include "storage/BackupSchedule.h"
#include "storage/ContactImport.h"
#include "supervision/BattProblems.h"
#include "supervision/CommProblems.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "supervision/PeriodicTest.h"
#include "supervision/SettingsTestSchedule.h"
#include "supervision/SmsEvents.h"
#include "supervision/SupervisionTimer.h"

#include <QObject>

#include <functional>

class Clock;
class MonotonicClock;

// Outside Console so that its constructor can take it as a default argument.
struct ConsoleIntervals
{
    int systemTickMs = 1000;
    int firstSupervisionMs = 60000;
    int firstBackupMs = 1000;
    int backupMs = 86400000;
    // A burst of log entries reaches the disk once, this long after the first of them.
    int logSaveDelayMs = 2000;
    int testPollMs = PeriodicTest::kPollIntervalMs;
    int callWaitMs = PeriodicTest::kCallWaitMs;
    int registrationPollMs = ClientRegistration::kPollInterval;
    ModemLink::Timing link;
};

// The console's headless core: builds the parts, connects them, and runs start-up and shutdown.
// The windows read the state the parts publish and send the operator's commands through here,
// so that none runs after the exit steps and every failure reaches the operator's channel.
class Console final : public QObject, public SettingsWindowCommands, public ClientWindowCommands
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Console)

public:
    struct Paths
    {
        QString programDir;
        QString workingDir;
        QString executableName; // base name of the settings file
    };
    using Intervals = ConsoleIntervals;

    Console(const Paths &paths, const Clock &clock, const MonotonicClock &monotonic,
            const Intervals &intervals = {}, QObject *parent = nullptr);
    ~Console() override;

    // Start-up, when the main window is first shown. Each failing step is reported and the next
    // one runs: a damaged table has already been kept aside, and stopping would only leave the
    // lamps unsupervised.
    void start();
    // Shutdown; runs once, and only after start-up, so nothing unread is saved over its file.
    void shutDown();
    bool isStarted() const { return m_started; }
    bool closed() const { return m_closed; }
    // A service manager started this run: start-up records "102".
    void setStartedByServiceManager(bool started) { m_startedByServiceManager = started; }

    // Operator commands; after shutdown they do nothing.
    void toggleConnection();
    bool startTest();
    // Closes the port and asks for the settings window; its OK comes back as settingsAccepted.
    void openSettings();
    void settingsAccepted();
    void switchLanguage();
    // The administrator window's manual dial: a test call to the text as entered.
    void dial(const QString &phone);
    void backUpNow() override;
    void restoreBackup(const QString &archiveName) override;
    void importContacts(const QString &databaseFile) override;
    bool registerClient(const QString &name, const QString &phone) override;
    void removeCurrentClient() override;
    void saveClients() override;
    void clientsEdited() override;

    const QString &languageButtonCaption() const { return m_languageButton; }

    OperatorChannel &operatorChannel() { return m_operator; }
    MessageCatalogue &messages() { return m_messages; }
    TranslationRegistry &translations() { return m_translations; }
    LanguageList &languages() { return m_languages; }
    LanguageSwitcher &languageSwitcher() { return m_switcher; }
    ModemState &modemState() { return m_modemState; }
    ModemLink &link() { return m_link; }
    TraceFile &trace() { return m_trace; }
    DeviceTables &deviceTables() { return m_devices; }
    EventLog &eventLog() { return m_log; }
    const Clock &clock() const { return m_clock; }
    const Paths &paths() const { return m_paths; }
    CommProblems &commProblems() { return m_commProblems; }
    BattProblems &battProblems() { return m_battProblems; }
    ClientTables &clientTables() { return m_clientTables; }
    ClientRegistration &registration() { return m_registration; }
    PeriodicTest &periodicTest() { return m_test; }
    SettingsTestSchedule &schedule() { return m_schedule; }
    SupervisionTimer &supervision() { return m_supervision; }
    SystemTick &systemTick() { return m_tick; }
    Settings &settings() { return m_settings; }
    SettingsPanel &settingsPanel() { return m_settingsPanel; }
    Backup &backup() { return m_backup; }
    BackupSchedule &backupSchedule() { return m_backupSchedule; }

signals:
    // The settings command wants its window.
    void settingsDialogRequested();
    void languageButtonChanged();
    // Start-up has run to its end.
    void started();
    // The exit steps begin.
    void stopping();

private:
    // Runs a command unless the exit steps have run; a failure goes to the operator.
    bool command(const std::function<void()> &step);
    void applyLanguageChoice(const LanguageSwitcher::Choice &choice);
    void reloadRestored(const QStringList &restored);
    // The stored test times lay beyond what the clock allows and were replaced.
    void reportClockWrong();

    Paths m_paths;
    const Clock &m_clock;
    Intervals m_intervals;
    // First, so that every part may report into it while it is built.
    OperatorChannel m_operator;

    MessageCatalogue m_messages;
    TranslationRegistry m_translations;
    LanguageList m_languages;
    LanguageSwitcher m_switcher;

    ModemState m_modemState;
    TraceFile m_trace;
    PortCatalogue m_ports;

    Settings m_settings;
    SettingsFile m_settingsFile;
    SettingsPanel m_settingsPanel;
    SettingsTestSchedule m_schedule;
    SupervisionTimer m_supervision;

    ModemLink m_link;
    SettingsCommand m_settingsCommand;

    DeviceTables m_devices;
    EventLog m_log;
    CommProblems m_commProblems;
    BattProblems m_battProblems;
    ClientTables m_clientTables;
    SystemTick m_tick;
    ClientRegistration m_registration;
    SmsEvents m_sms;
    PeriodicTest m_test;

    Backup m_backup;
    ContactImport m_contactImport;

    bool m_shown = false;
    bool m_started = false;
    bool m_closed = false;
    bool m_startedByServiceManager = false;
    QString m_languageButton = QStringLiteral("English");
    RunMarker m_runMarker;
    // Last member, so it is destroyed first: it waits for a running backup while everything
    // that backup may report to still exists.
    BackupSchedule m_backupSchedule;
};
