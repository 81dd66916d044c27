/*
 * Pairs opening the settings window with closing the port, and pairs the window's answer with
 * reopening the port. m_wasOpen links the two.
 */
#include "config/SettingsCommand.h"

#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "modem/PortSwitch.h"

#include <utility>

SettingsCommand::SettingsCommand(PortSwitch &port, SettingsFile &file, Settings &settings,
                                 std::function<void()> showWindow)
    : m_port(port)
    , m_file(file)
    , m_settings(settings)
    , m_showWindow(std::move(showWindow))
{
}

void SettingsCommand::openSettings()
{
    m_wasOpen = m_port.isOpen();
    if (m_wasOpen)
        m_port.PortOpenClose();
    m_showWindow();
}

// std::exchange clears the flag, so a second cancel does nothing. PortOpenClose is called only
// while the port is still closed.
void SettingsCommand::settingsCancelled()
{
    // The port number is still the one that was open: only OK changes it.
    if (std::exchange(m_wasOpen, false) && !m_port.isOpen())
        m_port.PortOpenClose();
}

void SettingsCommand::settingsAccepted()
{
    // The flag is cleared first so that a later cancel cannot reopen the port. The port takes the
    // new number before the save writes it.
    m_wasOpen = false;
    m_port.setComNumber(m_settings.comNumber);
    m_file.SaveParams(m_settings);
    if (m_port.PortPresent(m_settings.comNumber))
        m_port.PortOpenClose();
}
