#pragma once

#include <QtGlobal>

// The periodic test's schedule (Unix times): the stored times and the save of the settings
// that carry them, and the rules read by the countdown, the due check and the test.
class TestSchedule
{
public:
    // A test that falls due while the port is closed is put off this long, again and again.
    static constexpr qint64 kPutOff = 90;

    virtual ~TestSchedule() = default;
    virtual qint64 LastAlarm() const = 0;
    virtual qint64 NextAlarm() const = 0;
    virtual void setAlarms(qint64 lastAlarm, qint64 nextAlarm) = 0;
    // Throws when the settings cannot be written.
    virtual void saveSettings() = 0;

    // Seconds until the next test; negative once it is overdue.
    qint64 secondsToGo(qint64 now) const { return NextAlarm() - now; }
    // Whether a test is due now with the port open; a due test that cannot start for a closed
    // port is put off instead.
    bool dueNow(qint64 now, bool portOpen);
    // Restores the rule NextAlarm = LastAlarm + three days, saving the settings when it had to
    // change. Nothing calls it on its own: it is there to mend a schedule on demand.
    void ScanDiff();
};
