#pragma once

#include "config/SettingsCommand.h"
#include "console/WindowCommands.h"

#include <QObject>
#include <QString>

#include <functional>

class Console;

// The operator's commands, as the windows send them. None runs after the exit steps, and a
// failure reaches the operator's channel.
class ConsoleCommands final : public QObject,
                              public SettingsWindowCommands,
                              public ClientWindowCommands,
                              public TestWindowCommands,
                              public AlertWindowCommands,
                              public MqttWindowCommands
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConsoleCommands)

public:
    explicit ConsoleCommands(Console &console, QObject *parent = nullptr);

    void toggleConnection();
    bool startTest();
    // Closes the port and asks for the settings window; its OK comes back as settingsAccepted,
    // Cancel or the close box as settingsCancelled.
    void openSettings();
    void settingsAccepted();
    void settingsCancelled();
    void switchLanguage();
    // The administrator window's manual dial: a test call to the text as entered.
    void dial(const QString &phone);

    void backUpNow() override;
    // The tables an archive brought back are read again at once.
    void restoreBackup(const QString &archiveName) override;
    void importContacts(const QString &databaseFile) override;
    bool registerClient(const QString &name, const QString &phone) override;
    void removeCurrentClient() override;
    void saveClients() override;
    void clientsEdited() override;
    void stopTest() override;

    AlertSettings alertSettings() const override;
    void saveAlertSettings(const AlertSettings &settings,
                           const std::optional<QString> &password) override;
    void sendTestAlert(const AlertSettings &settings,
                       const std::optional<QString> &password) override;

    MqttSettings mqttSettings() const override;
    bool saveMqttSettings(const MqttSettings &settings,
                          const std::optional<QString> &password) override;
    void testMqttConnection(const MqttSettings &settings,
                            const std::optional<QString> &password) override;

signals:
    // The settings command wants its window.
    void settingsDialogRequested();
    // The mail server's answer to a test message, or why it failed, in the operator's words.
    void alertTestAnswered(const QString &text);
    // The broker's answer to "Проверка", or why there was none, in the operator's words.
    void mqttTestAnswered(const QString &text);

private:
    bool run(const std::function<void()> &step);
    void reloadRestored(const QStringList &restored);

    Console &m_console;
    SettingsCommand m_settingsCommand;
};
