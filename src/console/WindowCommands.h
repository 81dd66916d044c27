#pragma once

#include <QString>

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
