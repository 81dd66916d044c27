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
    // A last test up to this far ahead of the clock is taken as the clock's small error.
    static constexpr qint64 kLastAlarmSlack = 86400;

    // How ReadParams found the stored test times.
    enum class Schedule {
        Kept,
        Missed,
        // Too far ahead of the clock: the clock is wrong now or was when they were set.
        ClockWrong,
    };

    SettingsFile(const QString &fileName, const Clock &clock);

    static QString fileNameFor(const QString &programDir, const QString &executableName);

    const QString &fileName() const { return m_file.fileName(); }

    // Reads every value with its default and brings the test times into the schedule; a test
    // missed while the program was not running, or test times that lie beyond what the clock
    // allows (scheduleFound()), are scheduled as on a first start and written at once. A file
    // that cannot be used is mended first (IniFile::mend); the values are read all the same,
    // then VarnelError says what was done.
    void ReadParams(Settings &settings);
    // What the last ReadParams found: its verdict and the stored test times, known even when
    // its write failed.
    struct Found
    {
        Schedule schedule = Schedule::Kept;
        qint64 lastAlarm = 0;
        qint64 nextAlarm = 0;
    };
    const Found &found() const { return m_found; }
    // Writes the nine keys in order, each by itself, then the site name when the operator has
    // given one or the file holds one; the first that fails stops the save.
    void SaveParams(const Settings &settings);

    // The site name a settings file holds, as Settings keeps it (empty when none), read
    // without changing the file.
    static QString readSiteName(const QString &fileName);

    // Test times no right clock can have given: a test that ran in the future, or one due later
    // than a whole period from now.
    static bool clockWrong(qint64 lastAlarm, qint64 nextAlarm, qint64 now)
    {
        return lastAlarm > now + kLastAlarmSlack || nextAlarm > now + kTestPeriod;
    }

private:
    IniFile m_file;
    const Clock &m_clock;
    Found m_found;
};
