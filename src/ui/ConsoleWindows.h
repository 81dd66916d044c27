#pragma once

#include "modem/SteadyClock.h"

#include <QObject>
#include <QPointer>

#include <memory>

class Console;
class MainWindowPresenter;
class QtOwnTexts;
class TAdminForm;
class TAlertsForm;
class TMqttForm;
class TArchiveForm;
class TBattForm;
class TClientsForm;
class TDevGridForm;
class TFormGSM;
class TInfoForm;
class TLogForm;
class TSettingsForm;
class TestProgressDialog;
class TestSummaryDialog;

// Every window of the console, created at start-up in their fixed order and alive until exit,
// each bound to the core: the windows show the core's state and forward the operator's commands.
class ConsoleWindows final : public QObject
{
    Q_OBJECT

public:
    explicit ConsoleWindows(Console &console, QObject *parent = nullptr);
    ~ConsoleWindows() override;

    TFormGSM &mainWindow() { return *m_main; }
    TAdminForm &adminForm() { return *m_admin; }
    TDevGridForm &devGridForm() { return *m_devGrid; }
    TLogForm &logForm() { return *m_log; }
    TInfoForm &infoForm() { return *m_info; }
    TArchiveForm &archiveForm() { return *m_archive; }
    TClientsForm &clientsForm() { return *m_clients; }
    const MainWindowPresenter &presenter() const { return *m_presenter; }
    // The periodic test's modal progress window; null while no test runs.
    TestProgressDialog *testProgress() const { return m_testProgress; }
    // The last test's summary while the operator has not closed it.
    TestSummaryDialog *testSummary() const;

private:
    void bindMainWindow();
    void bindServiceWindows();
    void bindPeriodicTest();
    void registerTranslations();
    // Names for assistive tools in the language in force.
    void nameControls();
    void showView();
    // The one place where a message for the operator becomes an error box.
    void showError(const QString &message);
    void startup();

    Console &m_console;
    std::unique_ptr<MainWindowPresenter> m_presenter;
    std::unique_ptr<TFormGSM> m_main;
    std::unique_ptr<TArchiveForm> m_archive;
    std::unique_ptr<TClientsForm> m_clients;
    std::unique_ptr<TSettingsForm> m_settings;
    std::unique_ptr<TAlertsForm> m_alerts;
    std::unique_ptr<TMqttForm> m_mqtt;
    std::unique_ptr<TAdminForm> m_admin;
    std::unique_ptr<TInfoForm> m_info;
    std::unique_ptr<TDevGridForm> m_devGrid;
    std::unique_ptr<TLogForm> m_log;
    std::unique_ptr<TBattForm> m_batt;
    std::unique_ptr<QtOwnTexts> m_qtTexts;
    SteadyClock m_steady;
    TestProgressDialog *m_testProgress = nullptr;
    QPointer<TestSummaryDialog> m_testSummary;
};
