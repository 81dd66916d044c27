#pragma once

#include "config/IniFile.h"

class Clock;
class Settings;

// The settings file: the executable's base name with ".ini", in the program directory.
class SettingsFile final
{
public:
    static constexpr qint64 kTestPeriod = 259200; // three days between periodic tests
    static constexpr qint64 kStartDelay = 100;    // a missed test starts this long after start

    SettingsFile(const QString &fileName, const Clock &clock);

    static QString fileNameFor(const QString &programDir, const QString &executableName);

    const QString &fileName() const { return m_file.fileName(); }

    // Reads every value with its default and brings the test times into the schedule; a test
    // missed while the program was not running is rescheduled and written at once.
    void ReadParams(Settings &settings);
    // Writes the nine keys in order, each by itself; the first that fails stops the save.
    void SaveParams(const Settings &settings);

private:
    IniFile m_file;
    const Clock &m_clock;
};
