#pragma once

#include <QtGlobal>

// The stored schedule of the periodic test (Unix times) and the save of the settings that
// carry it.
class TestSchedule
{
public:
    virtual ~TestSchedule() = default;
    virtual qint64 LastAlarm() const = 0;
    virtual qint64 NextAlarm() const = 0;
    virtual void setAlarms(qint64 lastAlarm, qint64 nextAlarm) = 0;
    // Throws when the settings cannot be written.
    virtual void saveSettings() = 0;
};
