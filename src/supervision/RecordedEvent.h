#pragma once

#include <QString>

// One entry as the Event log recorded it, for those that pass events on (alerts, a broker).
struct RecordedEvent
{
    qint64 time = 0; // Unix time of the entry
    QString code;    // the event's code, e.g. "020"
    QString device;  // the device column; empty for events without a device
    QString text;    // the entry's text in the language in force when it was recorded
};
