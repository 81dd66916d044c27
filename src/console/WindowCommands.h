#pragma once

#include "alerts/AlertSettings.h"
#include "mqtt/MqttSettings.h"

#include <QString>

#include <optional>

// The operator's commands of the settings and client windows, as the console carries them out:
// none runs after the exit steps, and a failure reaches the operator's channel, not the window.

class SettingsWindowCommands
{
public:
    virtual ~SettingsWindowCommands() = default;
    virtual void backUpNow() = 0;
    virtual void restoreBackup(const QString &archiveName) = 0;
    virtual void importContacts(const QString &databaseFile) = 0;
};

class ClientWindowCommands
{
public:
    virtual ~ClientWindowCommands() = default;
    // Returns whether the registration request went out and its wait began.
    virtual bool registerClient(const QString &name, const QString &phone) = 0;
    // Removes the current client, asked and confirmed by the operator; "029" records it.
    virtual void removeCurrentClient() = 0;
    virtual void saveClients() = 0;
    // The client window has closed: the Device table is rebuilt from its table.
    virtual void clientsEdited() = 0;
};

class TestWindowCommands
{
public:
    virtual ~TestWindowCommands() = default;
    // The operator stops the running test; it ends at once as at its end.
    virtual void stopTest() = 0;
};

class AlertWindowCommands
{
public:
    virtual ~AlertWindowCommands() = default;
    // The values in force, for the alerts page to show.
    virtual AlertSettings alertSettings() const = 0;
    // The page's OK; password is a new one when the operator typed one.
    virtual void saveAlertSettings(const AlertSettings &settings,
                                   const std::optional<QString> &password) = 0;
    // "Send test message" with the page's values, which stay unsaved; the stored password unless
    // one is typed. The server's answer comes back as alertTestAnswered.
    virtual void sendTestAlert(const AlertSettings &settings,
                               const std::optional<QString> &password) = 0;
};

class MqttWindowCommands
{
public:
    virtual ~MqttWindowCommands() = default;
    // The values in force, for the broker's page to show.
    virtual MqttSettings mqttSettings() const = 0;
    // The page's OK; password is a new one when the operator typed one. False, with the reason
    // told to the operator, when the values cannot be kept: the page stays open.
    virtual bool saveMqttSettings(const MqttSettings &settings,
                                  const std::optional<QString> &password) = 0;
    // "Проверка": tries the page's values without keeping them; the answer comes back as
    // mqttTestAnswered.
    virtual void testMqttConnection(const MqttSettings &settings,
                                    const std::optional<QString> &password) = 0;
};
