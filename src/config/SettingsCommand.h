#pragma once

#include <functional>

class PortSwitch;
class Settings;
class SettingsFile;

// The main window's settings command: the port is closed while the window is open, and on OK
// the settings are saved and the port reopened when it is present. Cancel, or the window closed
// any other way, reopens the port as it was when it was open before: looking at the settings
// never stops supervision. The window is shown without waiting; its answer comes back as
// settingsAccepted or settingsCancelled.
class SettingsCommand final
{
public:
    SettingsCommand(PortSwitch &port, SettingsFile &file, Settings &settings,
                    std::function<void()> showWindow);

    void openSettings();
    // A failed save stops here, so the port then stays closed.
    void settingsAccepted();
    void settingsCancelled();

private:
    PortSwitch &m_port;
    SettingsFile &m_file;
    Settings &m_settings;
    std::function<void()> m_showWindow;
    // The port was open when the window opened.
    bool m_wasOpen = false;
};
