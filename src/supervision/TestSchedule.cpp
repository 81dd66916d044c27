/*
 * Decides when the periodic test may start, putting an overdue test off while the port is closed,
 * and restores the stored three-day gap.
 */
#include "supervision/TestSchedule.h"

#include "config/SettingsFile.h"

bool TestSchedule::dueNow(qint64 now, bool portOpen)
{
    const qint64 next = NextAlarm();
    if (now >= next && portOpen)
        return true;
    // Example: next 1000, now 1005, port closed: next becomes 1095 and last stays.
    if (next < now)
        setAlarms(LastAlarm(), now + kPutOff);
    return false;
}

void TestSchedule::ScanDiff()
{
    const qint64 last = LastAlarm();
    if (NextAlarm() - last == SettingsFile::kTestPeriod)
        return;
    setAlarms(last, last + SettingsFile::kTestPeriod);
    saveSettings();
}
