#pragma once

#include "config/IniFile.h"

class Clock;
class Settings;

// The settings file: the executable's base name with ".ini", in the program directory.
class SettingsFile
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
    // Writes the nine keys in order, each by itself, then the site name when the operator has
    // given one or the file holds one; the first that fails stops the save.
    void SaveParams(const Settings &settings);

    // The site name a settings file holds, as Settings keeps it (empty when none), read
    // without changing the file.
    static QString readSiteName(const QString &fileName);

private:
    IniFile m_file;
    const Clock &m_clock;
};
