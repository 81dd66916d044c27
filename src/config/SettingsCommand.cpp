#include "config/SettingsCommand.h"

#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "config/SettingsHost.h"

SettingsCommand::SettingsCommand(SettingsHost &host, SettingsFile &file, Settings &settings)
    : m_host(host)
    , m_file(file)
    , m_settings(settings)
{
}

void SettingsCommand::openSettings()
{
    if (m_host.portOpen())
        m_host.PortOpenClose();
    m_host.showSettingsDialog();
}

void SettingsCommand::settingsAccepted()
{
    m_file.SaveParams(m_settings);
    if (m_host.PortPresent(m_settings.comNumber))
        m_host.PortOpenClose();
}
