#pragma once

#include "common/HeldText.h"
#include "common/OperatorChannel.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "config/SettingsPanel.h"
#include "console/AlertFeed.h"
#include "console/ConsoleCommands.h"
#include "console/ConsoleIntervals.h"
#include "console/FollowUpFeed.h"
#include "console/LanguageInForce.h"
#include "console/MqttFeed.h"
#include "console/RunMarker.h"
#include "console/SystemTick.h"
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
#include "storage/BackupWriter.h"
#include "storage/ContactImport.h"
#include "supervision/BattProblems.h"
#include "supervision/ClockGuard.h"
#include "supervision/CommProblems.h"
#include "supervision/PeriodicTest.h"
#include "supervision/SettingsTestSchedule.h"
#include "supervision/SiteRecords.h"
#include "supervision/SmsEvents.h"
#include "supervision/SupervisionTimer.h"

#include <QObject>

class Clock;
class MonotonicClock;

// The console's headless core: builds the parts, connects them, and runs start-up and shutdown.
// The windows read the state the parts publish and send the operator's commands through
// commands(), so that none runs after the exit steps and every failure reaches the operator.
class Console final : public QObject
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

    // The operator's commands; after shutdown they do nothing.
    ConsoleCommands &commands() { return m_commands; }
    LanguageInForce &language() { return m_language; }

    OperatorChannel &operatorChannel() { return m_operator; }
    MessageCatalogue &messages() { return m_messages; }
    TranslationRegistry &translations() { return m_translations; }
    LanguageList &languages() { return m_languages; }
    LanguageSwitcher &languageSwitcher() { return m_switcher; }
    ModemState &modemState() { return m_modemState; }
    ModemLink &link() { return m_link; }
    TraceFile &trace() { return m_trace; }
    SiteRecords &records() { return m_records; }
    DeviceTables &deviceTables() { return m_records.tables(); }
    EventLog &eventLog() { return m_records.log(); }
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
    SettingsFile &settingsFile() { return m_settingsFile; }
    SettingsPanel &settingsPanel() { return m_settingsPanel; }
    Backup &backup() { return m_backup; }
    ContactImport &contactImport() { return m_contactImport; }
    BackupSchedule &backupSchedule() { return m_backupSchedule; }
    BackupWriter &backupWriter() { return m_backupWriter; }
    AlertFeed &alerts() { return m_alerts; }
    MqttFeed &mqtt() { return m_mqtt; }
    FollowUpFeed &followUp() { return m_followUp; }

signals:
    // Start-up has run to its end.
    void started();
    // The exit steps begin.
    void stopping();

private:
    // The test times lay beyond what the clock allows and were replaced; found is the line for
    // the port's log.
    void reportClockWrong(const QString &found);
    void guardClock();

    Paths m_paths;
    const Clock &m_clock;
    Intervals m_intervals;
    // First, so that every part may report into it while it is built.
    OperatorChannel m_operator;

    MessageCatalogue m_messages;
    // Right after the holders, so that the file layer reads them until every part that writes
    // files is gone.
    HeldText::Installed m_heldTexts;
    TranslationRegistry m_translations;
    LanguageList m_languages;
    LanguageSwitcher m_switcher;

    ModemState m_modemState;
    TraceFile m_trace;
    PortCatalogue m_ports;
    // Before the parts that record into it or read it.
    SiteRecords m_records;

    Settings m_settings;
    SettingsFile m_settingsFile;
    SettingsPanel m_settingsPanel;
    SettingsTestSchedule m_schedule;
    ClockGuard m_clockGuard;
    SupervisionTimer m_supervision;

    ModemLink m_link;

    DeviceTables &m_devices;
    EventLog &m_log;
    CommProblems m_commProblems;
    BattProblems m_battProblems;
    ClientTables m_clientTables;
    SystemTick m_tick;
    ClientRegistration m_registration;
    SmsEvents m_sms;
    PeriodicTest m_test;

    Backup m_backup;
    ContactImport m_contactImport;
    AlertFeed m_alerts;
    FollowUpFeed m_followUp;
    LanguageInForce m_language;
    // Before the commands, which pass its test answers on.
    MqttFeed m_mqtt;
    ConsoleCommands m_commands;

    bool m_shown = false;
    bool m_started = false;
    bool m_closed = false;
    bool m_startedByServiceManager = false;
    RunMarker m_runMarker;
    // Members are destroyed last to first: the schedule goes first, so no backup starts anew,
    // then the writer, which waits for a running backup while everything that backup may
    // report to still exists.
    BackupWriter m_backupWriter;
    BackupSchedule m_backupSchedule;
};
