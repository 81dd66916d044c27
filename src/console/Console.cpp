#include "console/Console.h"

#include "common/Clock.h"
#include "common/ErrorMessage.h"
#include "common/UnixTime.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

Console::Console(const Paths &paths, const Clock &clock, const MonotonicClock &monotonic,
                 const Intervals &intervals, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
    , m_clock(clock)
    , m_intervals(intervals)
    , m_switcher(m_languages, m_translations)
    , m_trace(QDir(paths.workingDir), clock)
    , m_ports(QDir(paths.programDir))
    , m_settingsFile(SettingsFile::fileNameFor(paths.programDir, paths.executableName), clock)
    , m_settingsPanel(m_settings, SettingsPanel::presentPortsOf(m_ports))
    , m_settingsCommand(*this, m_settingsFile, m_settings)
    , m_schedule(m_settings, m_settingsFile)
    , m_supervision(m_settings)
    , m_link(m_modemState, ModemRoles{m_log, m_sms, m_test, m_supervision}, m_messages, m_trace,
             m_ports, clock, monotonic, QDir(paths.workingDir), intervals.link)
    , m_devices(clock, paths.programDir, paths.workingDir)
    , m_log(clock, paths.programDir)
    , m_commProblems(m_devices, m_messages)
    , m_battProblems(m_devices, m_messages)
    , m_clientTables(m_devices.clients(), m_devices.devices(), m_commProblems.table(), m_messages,
                     m_devices, m_devices.clientsPath())
    , m_registration(
          m_clientTables, m_link, m_modemState, m_messages, [this] { return m_secondsCounter; },
          intervals.registrationPollMs)
    , m_sms(clock, m_devices, m_log, m_battProblems, m_registration)
    , m_test(clock, m_devices, m_log, m_commProblems, m_messages,
             PeriodicTest::Links{m_link, m_modemState, m_schedule}, intervals.testPollMs,
             intervals.callWaitMs)
    , m_backup(paths.programDir, clock)
    , m_contactImport(paths.workingDir, m_clientTables)
    , m_alertIni(m_settingsFile.fileName())
    , m_secrets(u"varnel"_s, paths.secretsDir,
                paths.secretService ? SecretStore::Backend::Keychain : SecretStore::Backend::File)
    , m_alerts(QDir(paths.programDir).filePath(u"outbox"_s), m_messages, clock, m_devices,
               m_channel)
    , m_alertAccount(m_alertIni, m_secrets, m_alerts, m_channel, m_messages)
    , m_runMarker(paths.programDir)
    , m_backupSchedule(m_backup, [this] { return m_settings.backup; })
{
    m_messages.registerHolders(m_translations);
    m_link.registerTranslations(m_translations.list(u"FormGSM"_s));

    connect(&m_log, &EventLog::failed, this, &Console::errorOccurred);

    connect(&m_test, &PeriodicTest::errorOccurred, this, &Console::errorOccurred);
    connect(&m_link, &ModemLink::errorOccurred, this, &Console::errorOccurred);
    connect(&m_link, &ModemLink::connectionShown, this, &Console::showConnection);
    m_backup.setAfterRestore([this](const QStringList &restored) { reloadRestored(restored); });
    // Backups and restores see "Log.dbt" with every entry, not only those of its last save.
    m_backup.setSaveFirst([this] {
        if (m_shown && !m_closed)
            m_log.SaveLog();
    });

    connect(&m_systemTimer, &QTimer::timeout, this, &Console::SystemTimerTimer);
    connect(&m_supervision.timer(), &QTimer::timeout, this, &Console::SupervisionTimerTimer);
    connect(&m_backupSchedule, &BackupSchedule::failed, this, &Console::errorOccurred);

    connect(&m_channel, &OperatorChannel::reported, this, &Console::errorOccurred);
    connect(this, &Console::errorOccurred, &m_alerts, &AlertCenter::onOperatorReported);
    connect(&m_log, &EventLog::entryRecorded, &m_alerts, &AlertCenter::onEventRecorded);
    connect(&m_test, &PeriodicTest::concluded, &m_alerts, &AlertCenter::onTestConcluded);
    connect(&m_link, &ModemLink::portLost, &m_alerts, &AlertCenter::onPortLost);
    connect(&m_link, &ModemLink::connectionShown, &m_alerts, &AlertCenter::onConnectionShown);
    connect(&m_alerts, &AlertCenter::overdueNoted, this,
            [this](const QString &text) { m_link.noteInLog(text); });
    connect(&m_alerts, &AlertCenter::testAnswered, this, &Console::alertTestAnswered);

    m_display.statusPane = m_messages.text(u"lblstrNotInit");
    m_display.comPane = u"COM1|Baud:115200"_s;
    m_display.playCaption = m_messages.text(u"lblstrConnect");
    m_display.gsmStatus = u"Състояние"_s;
    m_display.countdown = m_messages.text(u"lblstrTimeToTest");
    m_display.languageButton = u"English"_s;
}

Console::~Console()
{
    shutDown();
}

void Console::guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
        emit errorOccurred(ErrorMessage::ofCurrentException());
    }
}

void Console::start()
{
    if (m_shown)
        return;
    m_shown = true;
    m_log.startFlushing(m_intervals.logSaveDelayMs);

    guarded([this] { m_trace.open(); });
    guarded([this] { m_settingsFile.ReadParams(m_settings); });
    // Alerts before anything else can go wrong: a table that does not load is one of them.
    m_alertAccount.load(m_settings.site());
    m_alerts.start();
    // Only now: the tick moves the next test time and the backup obeys the backup setting.
    m_systemTimer.start(m_intervals.systemTickMs);
    m_supervision.timer().start(m_intervals.firstSupervisionMs);
    m_backupSchedule.start(m_intervals.firstBackupMs, m_intervals.backupMs);

    guarded([this] {
        for (const QString &problem : m_languages.registerDirectory(m_paths.programDir))
            emit errorOccurred(problem);
    });
    applyLanguageChoice(m_switcher.chooseAtStartup(m_settings.language));
    // In the language just chosen, and before the port opens, so the note starts its log.
    if (m_settingsFile.found().schedule == SettingsFile::Schedule::ClockWrong)
        reportClockWrong();

    m_modemState.setStatusMsg(m_messages.text(u"lblstrNotInit"));

    bool clientsLoaded = false;
    bool devicesLoaded = false;
    guarded([this, &clientsLoaded] { clientsLoaded = m_devices.loadClients(); });
    guarded([this, &devicesLoaded] { devicesLoaded = m_devices.loadDevices(); });
    guarded([this] { m_log.LoadLog(); });
    // Every gap in supervision shows in the logbook: a run that ended without its exit steps,
    // and a start by the service manager (with the session, or again after a crash).
    if (m_runMarker.left())
        m_log.AddToLog(u"103");
    guarded([this] { m_runMarker.begin(); });
    if (m_startedByServiceManager)
        m_log.AddToLog(u"102");
    m_clientTables.SetClientHeaders();
    // Without its Device table every SMS of a registered device would go unrecorded until the
    // next registration: build it again from the clients, with no marks.
    if (clientsLoaded && !devicesLoaded)
        guarded([this] { m_clientTables.LoadClient(); });
    m_commProblems.prepare();

    m_display.lastTest = UnixTime::longFormat(m_settings.lastAlarm);
    m_display.nextTest = UnixTime::longFormat(m_settings.nextAlarm);
    m_log.table().setCurrentRow(m_log.table().rows() - 1);

    m_backup.removeLeftovers();
    m_link.setComNumber(m_settings.comNumber);
    if (m_link.PortPresent(m_settings.comNumber))
        guarded([this] { m_link.PortOpenClose(); });

    m_battProblems.CheckBattProblems();
    m_commProblems.AddDeviceToProblems();
    m_started = true;
    m_display.statusPane = m_modemState.StatusMsg();
    emit displayChanged();
    emit started();
}

void Console::reportClockWrong()
{
    const SettingsFile::Found &found = m_settingsFile.found();
    m_link.noteInLog(u"clock error: last test "_s + UnixTime::longFormat(found.lastAlarm) +
                     u", next test "_s + UnixTime::longFormat(found.nextAlarm) +
                     u" stored, now "_s + UnixTime::longFormat(m_clock.now()) + u"; next test "_s +
                     UnixTime::longFormat(m_settings.nextAlarm));
    emit errorOccurred(m_messages.text(u"lblstrClockWrong"));
}

void Console::shutDown()
{
    // Before start-up has run its course nothing has been read that could be saved.
    if (m_closed || !m_started)
        return;
    m_closed = true;
    emit stopping();
    m_systemTimer.stop();
    m_supervision.timer().stop();
    m_backupSchedule.stop();
    m_log.stopFlushing();
    // A test cut short stays due; the results so far reach the Device table file.
    m_test.endForShutdown();
    guarded([this] { m_link.closeForShutdown(); });
    guarded([this] { m_log.SaveLog(); });
    guarded([this] { m_settingsFile.SaveParams(m_settings); });
    m_trace.close();
    m_runMarker.end();
}

QString Console::comPaneText() const
{
    return u"COM"_s + QString::number(m_settings.comNumber) + u"|Baud:"_s +
           QString::number(m_link.baudRate());
}

void Console::SystemTimerTimer()
{
    m_display.comPane = comPaneText();
    ++m_secondsCounter;
    m_display.statusPane = m_modemState.StatusMsg();
    const bool open = m_link.isOpen();
    m_display.comPaneBlinking = !open;
    m_display.playCaption = m_messages.text(open ? u"lblstrDissconnect" : u"lblstrConnect");
    if (!m_test.PeriodicTestStarted())
        updateCountdown();
    const bool ready = m_modemState.gsmReady() && open;
    m_display.gsmStatus = m_messages.text(ready ? u"lblstrGSMStatusOk" : u"lblstrGSMStatusFail");
    m_display.gsmStatusBlinking = !ready;
    emit displayChanged();
    emit ticked();
}

void Console::updateCountdown()
{
    const qint64 now = m_clock.now();
    qint64 next = m_settings.nextAlarm;
    if (now >= next && m_link.isOpen()) {
        startTest();
    } else if (next < now) {
        next = now + 90;
        m_settings.nextAlarm = next;
    }
    m_display.countdown = countdownText(next - now);
}

QString Console::countdownText(qint64 secondsToGo) const
{
    const qint64 d = std::max<qint64>(0, secondsToGo);
    const qint64 days = d / 86400;
    const QString clock = QString::number((d / 3600) % 24) + u':' +
                          u"%1"_s.arg((d / 60) % 60, 2, 10, QLatin1Char('0')) + u':' +
                          u"%1"_s.arg(d % 60, 2, 10, QLatin1Char('0'));
    QString text = m_messages.text(u"lblstrTimeToTest");
    if (days > 1)
        text += QString::number(days) + u' ' + m_messages.text(u"lblstrDays") + u' ' + clock;
    else if (days == 0)
        text += clock;
    else
        text += QString::number(days) + u' ' + m_messages.text(u"lblstrDay") + u' ' + clock;
    return text;
}

void Console::SupervisionTimerTimer()
{
    if (m_link.isOpen())
        guarded([this] { m_link.SendMessageToModem(u"A"_s, QString()); });
}

void Console::toggleConnection()
{
    if (m_closed)
        return;
    m_link.setComNumber(m_settings.comNumber);
    guarded([this] { m_link.toggleConnection(); });
}

bool Console::startTest()
{
    if (m_closed)
        return false;
    bool started = false;
    guarded([this, &started] { started = m_test.startTest(); });
    return started;
}

void Console::openSettings()
{
    if (m_closed)
        return;
    guarded([this] { m_settingsCommand.openSettings(); });
}

void Console::settingsAccepted()
{
    if (m_closed)
        return;
    guarded([this] { m_settingsCommand.settingsAccepted(); });
    m_link.setComNumber(m_settings.comNumber);
    m_alertAccount.setSite(m_settings.site());
}

void Console::switchLanguage()
{
    if (m_closed)
        return;
    // The status texts were composed from the holders in the old language; which holder each
    // came from is known only before the switch.
    const QStringView statusHolder = modemStatusHolder();
    LanguageSwitcher::Choice choice;
    guarded([this, &choice] { choice = m_switcher.switchLanguage(m_settings.language); });
    if (!statusHolder.isEmpty())
        m_modemState.setStatusMsg(m_messages.text(statusHolder));
    // The switch gives the problem labels their design text, which says "no problems"; while
    // there are problems they must go on saying so.
    if (m_battProblems.BatteryProblemsCount() > 0)
        m_battProblems.retranslateStatus();
    if (m_commProblems.TroubleDevices() > 0)
        m_commProblems.retranslateStatus();
    applyLanguageChoice(choice);
}

QStringView Console::modemStatusHolder() const
{
    // A language file may leave holders empty; an empty message says nothing of its source.
    if (m_modemState.StatusMsg().isEmpty())
        return {};
    for (QStringView holder : {u"lblstrNotInit", u"lblstrReady", u"lblstrNotReadyMissing"}) {
        if (m_modemState.StatusMsg() == m_messages.text(holder))
            return holder;
    }
    return {};
}

void Console::dial(const QString &phone)
{
    if (m_closed)
        return;
    guarded([this, &phone] { m_link.SendMessageToModem(u"D"_s, phone); });
}

void Console::saveAlertSettings(const AlertSettings &settings,
                                const std::optional<QString> &password)
{
    if (m_closed)
        return;
    guarded([&] { m_alertAccount.save(settings, password, m_settings.site()); });
}

void Console::sendTestAlert()
{
    if (!m_closed)
        m_alerts.sendTest();
}

void Console::applyLanguageChoice(const LanguageSwitcher::Choice &choice)
{
    m_settings.language = choice.languageFlag;
    m_log.setCheckLanguage(choice.languageFlag);
    if (choice.buttonCaption)
        m_display.languageButton = *choice.buttonCaption;
    if (!choice.error.isEmpty())
        emit errorOccurred(choice.error);
    emit displayChanged();
}

void Console::reloadRestored(const QStringList &restored)
{
    if (restored.isEmpty())
        return;
    guarded([this] { m_devices.loadClients(); });
    m_clientTables.SetClientHeaders();
    guarded([this] { m_log.LoadLog(); });
    guarded([this] { m_clientTables.LoadClient(); });
}

void Console::showConnection(bool connected)
{
    m_display.playCaption = m_messages.text(connected ? u"lblstrDissconnect" : u"lblstrConnect");
    if (connected)
        emit logColumnFitRequested();
    m_display.playConnected = connected;
    emit displayChanged();
}

bool Console::portOpen() const
{
    return m_link.isOpen();
}

bool Console::PortPresent(quint16 port) const
{
    return m_link.PortPresent(port);
}

void Console::PortOpenClose()
{
    m_link.setComNumber(m_settings.comNumber);
    m_link.PortOpenClose();
}

qint32 Console::baudRate() const
{
    return m_link.baudRate();
}

void Console::setSupervisionTimer(int intervalMs, bool running)
{
    QTimer &timer = m_supervision.timer();
    timer.setInterval(intervalMs);
    if (running)
        timer.start();
    else
        timer.stop();
}

void Console::setComStatusCaption(const QString &caption)
{
    m_display.comPane = caption;
    emit displayChanged();
}

void Console::showSettingsDialog()
{
    emit settingsDialogRequested();
}
