/*
 * Reads and writes the schedule's two times straight in the shared Settings; setAlarms changes
 * memory only, and saveSettings writes all the settings through SettingsFile.
 */
#include "supervision/SettingsTestSchedule.h"

#include "config/Settings.h"
#include "config/SettingsFile.h"

SettingsTestSchedule::SettingsTestSchedule(Settings &settings, SettingsFile &file)
    : m_settings(settings)
    , m_file(file)
{
}

qint64 SettingsTestSchedule::LastAlarm() const
{
    return m_settings.lastAlarm;
}

qint64 SettingsTestSchedule::NextAlarm() const
{
    return m_settings.nextAlarm;
}

void SettingsTestSchedule::setAlarms(qint64 lastAlarm, qint64 nextAlarm)
{
    m_settings.lastAlarm = lastAlarm;
    m_settings.nextAlarm = nextAlarm;
}

void SettingsTestSchedule::saveSettings()
{
    m_file.SaveParams(m_settings);
}
