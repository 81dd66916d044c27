#include "console/Console.h"

#include "common/Clock.h"
#include "common/UnixTime.h"

#include <QDir>

#include <utility>

using namespace Qt::StringLiterals;

Console::Console(const Paths &paths, const Clock &clock, const MonotonicClock &monotonic,
                 const Intervals &intervals, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
    , m_clock(clock)
    , m_intervals(intervals)
    , m_heldTexts([this](QStringView holderName) { return m_messages.text(holderName); })
    , m_switcher(m_languages, m_translations)
    , m_trace(QDir(paths.workingDir), clock)
    , m_ports(QDir(paths.programDir))
    , m_settingsFile(SettingsFile::fileNameFor(paths.programDir, paths.executableName), clock)
    , m_settingsPanel(m_settings, SettingsPanel::presentPortsOf(m_ports, m_messages))
    , m_schedule(m_settings, m_settingsFile)
    , m_supervision(m_settings, m_link, m_operator)
    , m_link(m_modemState, ModemRoles{m_log, m_sms, m_test, m_supervision}, m_messages, m_operator,
             m_trace, m_ports, clock, monotonic, QDir(paths.workingDir), intervals.link)
    , m_devices(clock, paths.programDir, paths.workingDir, m_operator)
    , m_log(clock, paths.programDir, m_operator)
    , m_commProblems(m_devices, m_messages)
    , m_battProblems(m_devices, m_messages)
    , m_clientTables(m_devices.clients(), m_devices.devices(), m_commProblems.table(), m_messages,
                     m_devices, m_devices.clientsPath(), m_operator)
    , m_registration(
          m_clientTables, m_link, m_modemState, m_messages, m_operator,
          [this] { return m_tick.SecondsCounter(); }, intervals.registrationPollMs)
    , m_sms(clock, m_devices, m_log, m_battProblems, m_registration)
    , m_test(clock, m_devices, m_log, m_commProblems, m_messages, m_operator,
             PeriodicTest::Links{m_link, m_modemState, m_schedule}, intervals.callWaitMs)
    , m_backup(paths.programDir, clock)
    , m_contactImport(paths.workingDir, m_clientTables)
    , m_alerts(*this, intervals.alerts)
    , m_followUp(*this)
    , m_language({m_switcher, m_settings, m_log, m_modemState, m_messages, m_battProblems,
                  m_commProblems, m_operator})
    , m_mqtt(*this)
    , m_commands(*this)
    , m_runMarker(paths.programDir)
    , m_backupWriter(m_operator)
    , m_backupSchedule(
          m_backup, m_backupWriter, [this] { return m_settings.backup; }, m_operator)
{
    m_messages.registerHolders(m_translations);
    m_link.registerTranslations(m_translations.list(u"FormGSM"_s));
    connect(&m_tick, &SystemTick::ticked, &m_test, &PeriodicTest::startWhenDue);
    connect(&m_tick, &SystemTick::ticked, &m_mqtt, &MqttFeed::publishState);
    // Restores see "Log.dbt" with every entry, not only those of its last save, and no save
    // still under way can land over a restored file. A backup takes the log from its table, so
    // it writes nothing on this thread, and opens "clients.dbt" once a save of it is done.
    m_backup.setSaveFirst([this] {
        if (m_shown && !m_closed)
            m_log.SaveLog();
        m_log.waitForSaves();
        m_clientTables.waitForSaves();
    });
    m_backup.setTableContent([this](const QString &name) -> std::optional<TableContent> {
        if (m_shown && !m_closed && name == EventLog::kFileName)
            return m_log.fileContent();
        if (name == DeviceTables::kClientsFileName)
            m_clientTables.waitForSaves();
        return std::nullopt;
    });
}

Console::~Console()
{
    shutDown();
}

void Console::start()
{
    if (std::exchange(m_shown, true))
        return;
    m_log.startFlushing(m_intervals.logSaveDelayMs);
    m_devices.startFlushing(m_intervals.logSaveDelayMs);
    m_operator.guarded([this] { m_trace.open(); });
    m_operator.guarded([this] { m_settingsFile.ReadParams(m_settings); });
    m_alerts.start();
    // Only now: the tick moves the next test time and the backup obeys the backup setting.
    m_tick.start(m_intervals.systemTickMs);
    m_supervision.start(m_intervals.firstSupervisionMs);
    m_backupSchedule.start(m_intervals.firstBackupMs, m_intervals.backupMs);

    m_operator.guarded([this] {
        for (const QString &problem : m_languages.registerDirectory(m_paths.programDir))
            m_operator.report(problem);
    });
    m_language.chooseAtStartup();
    // In the language just chosen, and before the port opens, so the note starts its log.
    if (m_settingsFile.found().schedule == SettingsFile::Schedule::ClockWrong)
        reportClockWrong();
    m_modemState.setStatusMsg(m_messages.text(u"lblstrNotInit"));

    bool clientsLoaded = false;
    bool devicesLoaded = false;
    m_operator.guarded([&] { clientsLoaded = m_devices.loadClients(); });
    m_operator.guarded([&] { devicesLoaded = m_devices.loadDevices(); });
    m_operator.guarded([this] { m_log.LoadLog(); });
    m_followUp.load();
    // Every gap in supervision shows in the logbook: a run that ended without its exit steps,
    // and a start by the service manager (with the session, or again after a crash).
    if (m_runMarker.left())
        m_log.AddToLog(u"103");
    m_operator.guarded([this] { m_runMarker.begin(); });
    if (m_startedByServiceManager)
        m_log.AddToLog(u"102");
    m_clientTables.SetClientHeaders();
    // Without its Device table every SMS of a registered device would go unrecorded until the
    // next registration: build it again from the clients, with no marks.
    if (clientsLoaded && !devicesLoaded)
        m_operator.guarded([this] { m_clientTables.LoadClient(); });
    m_commProblems.prepare();
    m_log.table().setCurrentRow(m_log.table().rows() - 1);
    m_mqtt.start();

    m_backup.removeLeftovers();
    m_link.setComNumber(m_settings.comNumber);
    m_operator.guarded([this] { m_link.connectAtStart(); });
    m_battProblems.CheckBattProblems();
    m_commProblems.AddDeviceToProblems();
    m_started = true;
    emit started();
}

void Console::reportClockWrong()
{
    const SettingsFile::Found &found = m_settingsFile.found();
    m_link.noteInLog(u"clock error: last test "_s + UnixTime::longFormat(found.lastAlarm) +
                     u", next test "_s + UnixTime::longFormat(found.nextAlarm) +
                     u" stored, now "_s + UnixTime::longFormat(m_clock.now()) + u"; next test "_s +
                     UnixTime::longFormat(m_settings.nextAlarm));
    m_operator.report(m_messages.text(u"lblstrClockWrong"));
}

void Console::shutDown()
{
    // Before start-up has run its course nothing has been read that could be saved.
    if (m_closed || !m_started)
        return;
    m_closed = true;
    emit stopping();
    m_tick.stop();
    m_supervision.stop();
    m_backupSchedule.stop();
    // A backup under way is finished, not cut off by the exit.
    m_backupWriter.waitForDone();
    m_log.stopFlushing();
    // A test cut short stays due; the results so far reach the Device table file.
    m_test.endForShutdown();
    m_devices.finishSaving();
    m_operator.guarded([this] { m_link.closeForShutdown(); });
    m_mqtt.stop();
    m_log.SaveLog();
    m_log.waitForSaves();
    m_clientTables.waitForSaves();
    m_operator.guarded([this] { m_settingsFile.SaveParams(m_settings); });
    m_trace.close();
    m_runMarker.end();
}
