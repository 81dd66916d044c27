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
    , m_records(clock, paths.programDir, paths.workingDir, m_operator)
    , m_settingsFile(SettingsFile::fileNameFor(paths.programDir, paths.executableName), clock)
    , m_settingsPanel(m_settings, SettingsPanel::presentPortsOf(m_ports, m_messages))
    , m_schedule(m_settings, m_settingsFile)
    , m_clockGuard(clock, monotonic, m_schedule)
    , m_supervision(m_settings, m_link, m_operator)
    , m_link(m_modemState, ModemRoles{m_records.log(), m_sms, m_test, m_supervision}, m_messages,
             m_operator, m_trace, m_ports, clock, monotonic, QDir(paths.workingDir), intervals.link)
    , m_devices(m_records.tables())
    , m_log(m_records.log())
    , m_commProblems(m_devices, m_messages)
    , m_battProblems(m_devices, m_messages)
    , m_clientTables(m_devices.clients(), m_devices.devices(), m_commProblems.table(), m_messages,
                     m_devices, m_devices.clientsFile())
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
    // The schedule is mended before the due check reads it.
    connect(&m_tick, &SystemTick::ticked, this, &Console::guardClock);
    connect(&m_tick, &SystemTick::ticked, &m_test, &PeriodicTest::startWhenDue);
    connect(&m_tick, &SystemTick::ticked, &m_mqtt, &MqttFeed::publishState);
    m_backup.setSaveFirst([this] { m_records.flush(); });
    m_backup.setTableContent([this](const QString &name) { return m_records.snapshot(name); });
}

Console::~Console()
{
    shutDown();
}

void Console::start()
{
    if (std::exchange(m_shown, true))
        return;
    m_operator.guarded([this] { m_trace.open(); });
    m_operator.guarded([this] { m_settingsFile.ReadParams(m_settings); });
    m_alerts.start();
    // Only now: the tick moves the next test time and the backup obeys the backup setting.
    m_clockGuard.restart();
    m_tick.start(m_intervals.systemTickMs);
    m_supervision.start(m_intervals.firstSupervisionMs);
    m_backupSchedule.start(m_intervals.firstBackupMs, m_intervals.backupMs);

    m_operator.guarded([this] {
        for (const QString &problem : m_languages.registerDirectory(m_paths.programDir))
            m_operator.report(problem);
    });
    m_language.chooseAtStartup();
    // In the language just chosen, and before the port opens, so the note starts its log.
    if (m_settingsFile.found().schedule == SettingsFile::Schedule::ClockWrong) {
        const SettingsFile::Found &found = m_settingsFile.found();
        reportClockWrong(u"clock error: last test "_s + UnixTime::longFormat(found.lastAlarm) +
                         u", next test "_s + UnixTime::longFormat(found.nextAlarm) +
                         u" stored, now "_s + UnixTime::longFormat(m_clock.now()) +
                         u"; next test "_s + UnixTime::longFormat(m_settings.nextAlarm));
    }
    m_modemState.setStatusMsg(m_messages.text(u"lblstrNotInit"));

    // A restore cut short is finished or discarded before any of its files is read.
    RestoreIntent::Recovery restore;
    m_operator.guarded([&] { restore = m_backup.recoverRestore(); });
    const bool restoreBegun = restore.found == RestoreIntent::Found::Begun;
    const SiteRecords::Loaded loaded = m_records.load(m_intervals.logSaveDelayMs);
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
    // next registration: build it again from the clients, with no marks. A restore is finished
    // only once the Device table built from its clients is on the disk.
    if (loaded.clients && (!loaded.devices || restoreBegun))
        m_operator.guarded([this] { m_clientTables.LoadClient(); });
    if (restoreBegun) {
        m_records.waitForSaves();
        m_operator.guarded([this] { m_backup.endRecoveredRestore(); });
    }
    if (restore.found != RestoreIntent::Found::Nothing)
        m_operator.report(restore.message());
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

void Console::reportClockWrong(const QString &found)
{
    m_link.noteInLog(found);
    // Through the channel, so that an alert goes out too when alerts are on.
    m_operator.report(m_messages.text(u"lblstrClockWrong"));
}

void Console::guardClock()
{
    const std::optional<QString> found = m_clockGuard.check();
    if (!found)
        return;
    m_operator.guarded([this] { m_schedule.saveSettings(); });
    reportClockWrong(*found);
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
    // A test cut short stays due; the results so far reach the Device table file.
    m_test.endForShutdown();
    m_operator.guarded([this] { m_link.closeForShutdown(); });
    m_mqtt.stop();
    m_records.finish();
    m_operator.guarded([this] { m_settingsFile.SaveParams(m_settings); });
    m_trace.close();
    m_runMarker.end();
}
