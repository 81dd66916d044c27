#pragma once

#include <QString>

// What the settings logic needs from the console: the port, the supervision timer, the COM
// status pane it shows, and a request for the settings window. The port to use is
// Settings::comNumber.
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;

    virtual bool portOpen() const = 0;
    virtual bool PortPresent(quint16 port) const = 0;
    // Disconnects when the port is open, connects otherwise.
    virtual void PortOpenClose() = 0;
    virtual qint32 baudRate() const = 0;

    virtual void setSupervisionTimer(int intervalMs, bool running) = 0;
    virtual void setComStatusCaption(const QString &caption) = 0;

    // Shows the settings window without waiting for it; OK there ends in
    // SettingsCommand::settingsAccepted.
    virtual void showSettingsDialog() = 0;
};
