#pragma once

#include "supervision/TestSchedule.h"

class Settings;
class SettingsFile;

// The periodic test's schedule as the settings hold it; saving writes the settings file.
class SettingsTestSchedule final : public TestSchedule
{
public:
    SettingsTestSchedule(Settings &settings, SettingsFile &file);

    qint64 LastAlarm() const override;
    qint64 NextAlarm() const override;
    void setAlarms(qint64 lastAlarm, qint64 nextAlarm) override;
    void saveSettings() override;

private:
    Settings &m_settings;
    SettingsFile &m_file;
};
