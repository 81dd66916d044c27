/*
 * Builds every console window, binds each one to the core and keeps them alive until this object
 * goes away. The constructor creates the forms in member order, gives each its translations and
 * control names, then wires the main window, the service windows and the periodic test. The
 * presenter turns core state into a view, and showView copies that view onto the main window on
 * each change. Core start-up waits for the main window's first show. The test windows are made per
 * test and tracked through m_testProgress and m_testSummary.
 */
#include "ui/ConsoleWindows.h"

#include "console/Console.h"
#include "i18n/QtOwnTexts.h"
#include "ui/ErrorBox.h"
#include "ui/FrontWindow.h"
#include "ui/MainWindowPresenter.h"
#include "ui/TAdminForm.h"
#include "ui/TAlertsForm.h"
#include "ui/TArchiveForm.h"
#include "ui/TBattForm.h"
#include "ui/TClientsForm.h"
#include "ui/TDevGridForm.h"
#include "ui/TFormGSM.h"
#include "ui/TInfoForm.h"
#include "ui/TLogForm.h"
#include "ui/TMqttForm.h"
#include "ui/TSettingsForm.h"
#include "ui/TestProgressDialog.h"
#include "ui/TestSummaryDialog.h"
#include "ui/WindowFit.h"
#include "ui/widgets/BlinkingLabel.h"
#include "ui/widgets/ControlNames.h"
#include "ui/widgets/GridView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Members are built in declaration order, so m_archive exists before m_settings takes a reference
// to it, and each form whose Qt parent is m_main or m_settings comes after that parent.
// Destruction runs in reverse, so each such child is deleted by its unique_ptr, which removes it
// from its parent's children, before the parent could delete it a second time.
ConsoleWindows::ConsoleWindows(Console &console, QObject *parent)
    : QObject(parent)
    , m_console(console)
    , m_presenter(std::make_unique<MainWindowPresenter>(console))
    , m_main(std::make_unique<TFormGSM>(&console.commProblems().table()))
    , m_archive(std::make_unique<TArchiveForm>(console.backup().archiveFolder(), m_main.get()))
    , m_clients(std::make_unique<TClientsForm>(console.clientTables(), console.registration(),
                                               console.commands(), console.messages(),
                                               console.operatorChannel(), m_main.get()))
    , m_settings(std::make_unique<TSettingsForm>(console.settings(), console.settingsPanel(),
                                                 console.commands(), console.operatorChannel(),
                                                 *m_archive, m_main.get()))
    , m_alerts(std::make_unique<TAlertsForm>(console.commands(), m_settings.get()))
    , m_mqtt(std::make_unique<TMqttForm>(console.commands(), console.messages(), m_settings.get()))
    , m_admin(std::make_unique<TAdminForm>(console.modemState(), console.messages()))
    , m_info(std::make_unique<TInfoForm>(console.modemState(), m_main.get()))
    , m_devGrid(std::make_unique<TDevGridForm>(&console.deviceTables().devices()))
    , m_log(std::make_unique<TLogForm>(&console.eventLog().table()))
    , m_batt(std::make_unique<TBattForm>(&console.battProblems().table()))
    , m_qtTexts(std::make_unique<QtOwnTexts>())
{
    // This is an application-wide event filter, parented to this object so it goes when the
    // windows do.
    QCoreApplication::instance()->installEventFilter(new WindowFit(this));
    registerTranslations();
    // Qt's own texts take the language in force now and every later one. This direct connection is
    // made before the nameControls one, so on a switch it runs first.
    m_qtTexts->follow(m_console.languageSwitcher().currentId());
    connect(&m_console.languageSwitcher(), &LanguageSwitcher::languageApplied, m_qtTexts.get(),
            &QtOwnTexts::follow);
    // Controls are named now and again after each language switch.
    nameControls();
    connect(&m_console.languageSwitcher(), &LanguageSwitcher::languageApplied, this,
            &ConsoleWindows::nameControls);
    // Queued: the locale follows the language once its texts are applied.
    connect(&m_console.languageSwitcher(), &LanguageSwitcher::languageApplied, m_devGrid->grid(),
            &GridView::followLocale, Qt::QueuedConnection);
    bindMainWindow();
    bindServiceWindows();
    bindPeriodicTest();
    // Every report from the operator channel ends in the shared error box.
    connect(&m_console.operatorChannel(), &OperatorChannel::reported, this,
            &ConsoleWindows::showError);
    // Each presenter change repaints the main window from the view.
    connect(m_presenter.get(), &MainWindowPresenter::changed, this, &ConsoleWindows::showView);
    // Until start-up has run, the main window says the console is not initialised yet.
    showView();
}

ConsoleWindows::~ConsoleWindows() = default;

// The QPointer turns null once the summary object is destroyed.
TestSummaryDialog *ConsoleWindows::testSummary() const
{
    return m_testSummary;
}

// Each form gets the registry's list under a fixed key of its own.
void ConsoleWindows::registerTranslations()
{
    TranslationRegistry &registry = m_console.translations();
    m_main->registerTranslations(registry.list(u"FormGSM"_s));
    m_archive->registerTranslations(registry.list(u"ArchiveForm"_s));
    m_clients->registerTranslations(registry.list(u"ClientsForm"_s));
    m_settings->registerTranslations(registry.list(u"SettingsForm"_s));
    m_alerts->registerTranslations(registry.list(u"AlertsForm"_s));
    m_admin->registerTranslations(registry.list(u"AdminForm"_s));
    m_info->registerTranslations(registry.list(u"InfoForm"_s));
    m_devGrid->registerTranslations(registry.list(u"DevGridForm"_s));
    m_log->registerTranslations(registry.list(u"LogForm"_s));
    m_batt->registerTranslations(registry.list(u"BattForm"_s));
}

void ConsoleWindows::nameControls()
{
    // These are the same ten windows as in registerTranslations, each named through the message
    // catalogue.
    for (QWidget *window : std::initializer_list<QWidget *>{
             m_main.get(), m_archive.get(), m_clients.get(), m_settings.get(), m_alerts.get(),
             m_admin.get(), m_info.get(), m_devGrid.get(), m_log.get(), m_batt.get()})
        ControlNames::apply(window, m_console.messages());
}

void ConsoleWindows::bindMainWindow()
{
    TFormGSM *main = m_main.get();
    main->setServiceWindows(m_devGrid.get(), m_admin.get());
    main->askBeforeExit(m_console.messages());
    // Start-up runs just after the first show, so the operator sees the window at once and a
    // grown site's files load behind "Неинициализиран" rather than before any window appears.
    connect(main, &TFormGSM::FormShow, this, &ConsoleWindows::startup, Qt::QueuedConnection);
    // Closing the main window runs the core's shutdown directly, not queued.
    connect(main, &TFormGSM::FormClose, &m_console, &Console::shutDown);
    // The clock's date follows the language at once, not with its next second. Queued: the
    // locale follows the language once its texts are applied.
    connect(&m_console, &Console::started, main, &TFormGSM::updateClock);
    connect(&m_console.languageSwitcher(), &LanguageSwitcher::languageApplied, main,
            &TFormGSM::updateClock, Qt::QueuedConnection);
    ConsoleCommands &commands = m_console.commands();
    connect(main, &TFormGSM::BtnPlayClick, &commands, &ConsoleCommands::toggleConnection);
    connect(main, &TFormGSM::BtnPostClick, &commands, &ConsoleCommands::startTest);
    connect(main, &TFormGSM::BtnUtilitiesClick, &commands, &ConsoleCommands::openSettings);
    connect(main, &TFormGSM::btnLanguageClick, &commands, &ConsoleCommands::switchLanguage);
    // The log and battery windows exist once and are only shown and raised here, so a second click
    // brings the open window forward instead of opening another. The form is the lambda's context,
    // so the connection ends with it.
    connect(main, &TFormGSM::BtnLogViewClick, m_log.get(), [this] {
        m_log->show();
        m_log->raise();
    });
    connect(main, &TFormGSM::lblBattStatusClick, m_batt.get(), [this] {
        m_batt->show();
        m_batt->raise();
    });
    connect(main, &TFormGSM::JvBitBtn1Click, m_info.get(), [this] { m_info->open(); });
    m_info->showDataFolder(m_console.paths().programDir);
    connect(main, &TFormGSM::BtnChangeOptionsClick, m_clients.get(),
            [this] { m_clients->execute(); });
    connect(&commands, &ConsoleCommands::settingsDialogRequested, m_settings.get(),
            &TSettingsForm::openWindow);
    connect(m_settings.get(), &TSettingsForm::alertsRequested, m_alerts.get(),
            &TAlertsForm::openWindow);
    connect(&commands, &ConsoleCommands::alertTestAnswered, m_alerts.get(),
            &TAlertsForm::showTestAnswer);
    m_mqtt->nameOpener(m_settings->btnMqtt());
    connect(m_settings.get(), &TSettingsForm::mqttRequested, m_mqtt.get(), &TMqttForm::openWindow);
    connect(&commands, &ConsoleCommands::mqttTestAnswered, m_mqtt.get(),
            &TMqttForm::showTestAnswer);
    // The acceptance goes to the commands first. The presenter then recomputes the COM pane and
    // hint from the settings, so they show what the commands object made of the accepted dialog.
    connect(m_settings.get(), &QDialog::accepted, this, [this] {
        m_console.commands().settingsAccepted();
        m_presenter->showPortChosen();
    });
    connect(m_settings.get(), &QDialog::rejected, &commands, &ConsoleCommands::settingsCancelled);

    // Modem and problem-table signals repaint their panes directly, not through the presenter's
    // view.
    connect(&m_console.modemState(), &ModemState::rssiTextChanged, main, &TFormGSM::showRssi);
    connect(&m_console.commProblems(), &CommProblems::statusChanged, main,
            &TFormGSM::showCommProblems);
    connect(&m_console.battProblems(), &BattProblems::statusChanged, main,
            &TFormGSM::showBatteryStatus);
}

void ConsoleWindows::bindServiceWindows()
{
    m_admin->bindTrace(m_console.trace());
    connect(&m_console.modemState(), &ModemState::statusReported, m_admin.get(),
            &TAdminForm::StatusUpdate);
    connect(m_admin.get(), &TAdminForm::RzBitBtn1Click, &m_console.commands(),
            &ConsoleCommands::dial);
    // The battery form's delete item removes whichever problem the battery table marks as current.
    connect(m_batt.get(), &TBattForm::N2Click, &m_console,
            [this] { m_console.battProblems().deleteCurrentProblem(); });
    // The log window fits its date column after a connect.
    connect(&m_console.link(), &ModemLink::connectionShown, m_log.get(), [this](bool connected) {
        if (connected)
            m_log->grid()->resizeColumnToContents(0);
    });
    m_log->setReportSources(m_console.eventLog(), m_console.deviceTables(), m_console.clock(),
                            m_console.settings(), m_console.operatorChannel());
    m_log->setFollowUp(m_console.followUp().book());
}

void ConsoleWindows::bindPeriodicTest()
{
    PeriodicTest &test = m_console.periodicTest();
    // Each test gets a new progress dialog, parented to the main window and given the steady clock
    // this object owns.
    connect(&test, &PeriodicTest::started, this, [this](const QString &caption) {
        // Modal: while the test runs the main window takes no input, so no second test or
        // registration can start.
        m_testProgress = new TestProgressDialog(caption, m_steady, m_console.messages(),
                                                m_console.commands(), m_main.get());
        m_testProgress->show();
    });
    // Steps that come before a dialog exists, or after finished, are dropped by the null check.
    connect(&test, &PeriodicTest::progressed, this, [this](const TestProgress &step) {
        if (m_testProgress)
            m_testProgress->setStep(step);
    });
    // The summary stays until the operator closes it; nothing waits for that. A test cut short
    // by the exit steps has nobody left to read it.
    connect(&test, &PeriodicTest::concluded, this, [this](const TestSummary &summary) {
        if (m_console.closed())
            return;
        auto *window = new TestSummaryDialog(summary, m_console.messages(), m_main.get());
        // Only the newest summary is tracked. An earlier one still open stays on screen, but
        // testSummary() no longer returns it.
        m_testSummary = window;
        // A scheduled test may end while the operator is in another window: the summary comes
        // up over that one, where it can be read and closed.
        FrontWindow::keepInFront(window, m_main.get(), false);
    });
    // Text and percent go to the same dialog as the steps, under the same null check.
    connect(&test, &PeriodicTest::progressChanged, this, [this](const QString &text, int percent) {
        if (m_testProgress)
            m_testProgress->setProgress(text, percent);
    });
    // What happens to the dialog is left to finish(). Clearing the pointer means the next test's
    // started creates a fresh dialog, and signals in between go nowhere.
    connect(&test, &PeriodicTest::finished, this, [this] {
        if (m_testProgress)
            m_testProgress->finish();
        m_testProgress = nullptr;
    });
}

void ConsoleWindows::startup()
{
    // The core starts first. The test dates and problem panes below are read afterwards, so they
    // show what start() leaves.
    m_console.start();
    m_main->setWindowTitle(u"Varnel"_s);
    m_admin->lblLast()->setText(m_presenter->lastTestText());
    m_admin->lblNext()->setText(m_presenter->nextTestText());
    m_main->showCommProblems(m_console.commProblems().statusText());
    m_main->showBatteryStatus(m_console.battProblems().statusText(),
                              m_console.battProblems().blinking());
    // The log opens on its latest entries.
    m_log->grid()->scrollToBottom();
}

void ConsoleWindows::showView()
{
    const MainWindowView &view = m_presenter->view();
    // The settings form's backup options are refreshed on every view change too, not only the main
    // window.
    m_settings->showBackupOptions();
    TFormGSM *main = m_main.get();
    main->showStatus(view.statusPane);
    main->showHint(view.hint);
    main->showPort(view.comPane, view.comPaneBlinking);
    main->showConnection(view.playCaption, view.playConnected);
    main->showCountdown(view.countdown);
    main->showGsmStatus(view.gsmStatus, view.gsmStatusBlinking);
    main->showLanguageButton(view.languageButton);
}

void ConsoleWindows::showError(const QString &message)
{
    // Above the window the operator is in, a modal one included.
    ErrorBox::show(m_main.get(), message);
}
