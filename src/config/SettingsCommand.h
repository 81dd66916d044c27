#pragma once

class Settings;
class SettingsFile;
class SettingsHost;

// The main window's settings command: the port is closed while the window is open, and on OK
// the settings are saved and the port reopened when it is present. The window is shown by the
// host without waiting; its OK comes back as settingsAccepted.
class SettingsCommand final
{
public:
    SettingsCommand(SettingsHost &host, SettingsFile &file, Settings &settings);

    void openSettings();
    // A failed save stops here, so the port then stays closed.
    void settingsAccepted();

private:
    SettingsHost &m_host;
    SettingsFile &m_file;
    Settings &m_settings;
};
