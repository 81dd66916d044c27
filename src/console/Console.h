#pragma once

#include "alerts/AlertAccount.h"
#include "alerts/AlertCenter.h"
#include "common/OperatorChannel.h"
#include "config/IniFile.h"
#include "config/SecretStore.h"
#include "config/Settings.h"
#include "config/SettingsCommand.h"
#include "config/SettingsFile.h"
#include "config/SettingsHost.h"
#include "config/SettingsPanel.h"
#include "console/RunMarker.h"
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
#include <QTimer>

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

// The console's headless core: owns the link, the tables, the settings and the timers, runs
// start-up, the system tick and shutdown, and keeps what the main window shows. The windows
// only display its state and forward the operator's commands.
class Console final : public QObject, public SettingsHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Console)

public:
    struct Paths
    {
        QString programDir;
        QString workingDir;
        QString executableName; // base name of the settings file
        // Where passwords are kept while no desktop secret store runs: apart from the program
        // and working folders, which are copied and backed up.
        QString secretsDir;
        bool secretService = false; // a Secret Service runs on the session bus
    };

    using Intervals = ConsoleIntervals;

    // What the main window shows, refreshed by the system tick and the sequences that change it.
    struct Display
    {
        QString statusPane;
        QString comPane;
        bool comPaneBlinking = true;
        QString playCaption;
        bool playConnected = false; // the connect button shows the link connected
        QString countdown;
        QString gsmStatus;
        bool gsmStatusBlinking = false;
        QString lastTest; // administrator window, written at start-up only
        QString nextTest;
        QString languageButton;
    };

    Console(const Paths &paths, const Clock &clock, const MonotonicClock &monotonic,
            const Intervals &intervals = {}, QObject *parent = nullptr);
    ~Console() override;

    // Start-up, when the main window is first shown. Runs to its end without waiting for
    // anyone: each failing step is reported through errorOccurred and the next step runs. A
    // damaged table has already been kept aside and replaced by an empty one, so stopping would
    // only leave the lamps unsupervised.
    void start();
    // Shutdown; runs once, whichever way the program is asked to end, and only after start-up,
    // so that nothing unread is saved over its file. Commands that come later do nothing.
    void shutDown();
    bool closed() const { return m_closed; }
    // A service manager started this run: start-up records "102".
    void setStartedByServiceManager(bool started) { m_startedByServiceManager = started; }

    void SystemTimerTimer();
    void SupervisionTimerTimer();

    // Operator commands.
    void toggleConnection();
    bool startTest();
    // Closes the port and asks for the settings window; its OK comes back as settingsAccepted.
    void openSettings();
    void settingsAccepted();
    void switchLanguage();
    // The administrator window's manual dial: a test call to the text as entered.
    void dial(const QString &phone);
    // The alerts page: its values as in force, and its OK (password: a new one, when typed).
    const AlertSettings &alertSettings() const { return m_alertAccount.settings(); }
    void saveAlertSettings(const AlertSettings &settings, const std::optional<QString> &password);
    // "Send test message": the answer comes as alertTestAnswered.
    void sendTestAlert();

    // The countdown label's text for d seconds to go; a due test that cannot start shows
    // 0:00:00 rather than negative fields.
    QString countdownText(qint64 secondsToGo) const;

    const Display &display() const { return m_display; }
    qint64 SecondsCounter() const { return m_secondsCounter; }
    bool PeriodicTestStarted() const { return m_test.PeriodicTestStarted(); }

    MessageCatalogue &messages() { return m_messages; }
    TranslationRegistry &translations() { return m_translations; }
    LanguageList &languages() { return m_languages; }
    LanguageSwitcher &languageSwitcher() { return m_switcher; }
    ModemState &modemState() { return m_modemState; }
    ModemLink &link() { return m_link; }
    TraceFile &trace() { return m_trace; }
    PortCatalogue &ports() { return m_ports; }
    DeviceTables &deviceTables() { return m_devices; }
    EventLog &eventLog() { return m_log; }
    const Clock &clock() const { return m_clock; }
    const Paths &paths() const { return m_paths; }
    CommProblems &commProblems() { return m_commProblems; }
    BattProblems &battProblems() { return m_battProblems; }
    ClientTables &clientTables() { return m_clientTables; }
    ClientRegistration &registration() { return m_registration; }
    PeriodicTest &periodicTest() { return m_test; }
    Settings &settings() { return m_settings; }
    SettingsFile &settingsFile() { return m_settingsFile; }
    SettingsPanel &settingsPanel() { return m_settingsPanel; }
    Backup &backup() { return m_backup; }
    ContactImport &contactImport() { return m_contactImport; }

    // SettingsHost
    bool portOpen() const override;
    bool PortPresent(quint16 port) const override;
    void PortOpenClose() override;
    qint32 baudRate() const override;
    void setSupervisionTimer(int intervalMs, bool running) override;
    void setComStatusCaption(const QString &caption) override;
    void showSettingsDialog() override;

    bool supervisionTimerActive() const { return m_supervision.timer().isActive(); }
    int supervisionTimerInterval() const { return m_supervision.timer().interval(); }
    BackupSchedule &backupSchedule() { return m_backupSchedule; }

signals:
    // Something for the operator's error box. The core goes on at once; it never waits for
    // the box.
    void errorOccurred(const QString &message);
    // The settings command wants its window.
    void settingsDialogRequested();
    void displayChanged();
    // Start-up has run to its end.
    void started();
    // One system tick has run; none come while the timers are stopped or the thread hangs.
    void ticked();
    // The exit steps begin.
    void stopping();
    // The log window fits its text column after a connect.
    void logColumnFitRequested();
    // The mail server's answer to a test message, or why it failed.
    void alertTestAnswered(const QString &text);

private:
    // Runs one step; a VarnelError (or any exception) is reported and the caller goes on.
    void guarded(const std::function<void()> &step);
    void applyLanguageChoice(const LanguageSwitcher::Choice &choice);
    // The holder whose text the modem status message shows, if it shows one.
    QStringView modemStatusHolder() const;
    void reloadRestored(const QStringList &restored);
    QString comPaneText() const;
    void updateCountdown();
    void showConnection(bool connected);
    // The stored test times lay beyond what the clock allows and were replaced: the operator
    // hears of it, and the port's log keeps the times found.
    void reportClockWrong();

    Paths m_paths;
    const Clock &m_clock;
    Intervals m_intervals;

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
    SettingsCommand m_settingsCommand;
    SettingsTestSchedule m_schedule;
    SupervisionTimer m_supervision;

    ModemLink m_link;

    DeviceTables m_devices;
    EventLog m_log;
    CommProblems m_commProblems;
    BattProblems m_battProblems;
    ClientTables m_clientTables;
    ClientRegistration m_registration;
    SmsEvents m_sms;
    PeriodicTest m_test;

    Backup m_backup;
    ContactImport m_contactImport;

    // Alerts report into the channel, which shows as errorOccurred; what errorOccurred shows
    // goes out as an alert.
    OperatorChannel m_channel;
    IniFile m_alertIni;
    SecretStore m_secrets;
    AlertCenter m_alerts;
    AlertAccount m_alertAccount;

    QTimer m_systemTimer;
    qint64 m_secondsCounter = 0;
    bool m_shown = false;
    bool m_started = false;
    bool m_closed = false;
    bool m_startedByServiceManager = false;
    RunMarker m_runMarker;
    Display m_display;
    // Last member, so it is destroyed first: it waits for a running backup while everything
    // that backup may report to still exists.
    BackupSchedule m_backupSchedule;
};
