#pragma once

#include <QString>

// The device an event is about, as the Device table held it at that moment. Names are free
// text and two lamps may share one; the phone is what tells them apart.
struct EventDevice
{
    int row = 0; // its Device table row then; 0 when it had none (a client not carried over yet)
    QString name;
    QString phone;
};

// One entry as the Event log recorded it, for those that pass events on (alerts, a broker): what
// it was about travels with it, so no output looks it up again.
struct RecordedEvent
{
    qint64 time = 0;   // Unix time of the entry
    QString code;      // the event's code, e.g. "020"
    QString device;    // the device column; empty for events without a device
    QString text;      // the entry's text in the language in force when it was recorded
    QString phone;     // the device's phone when recorded; empty when unknown or none
    int deviceRow = 0; // the device's Device table row when recorded; 0 when unknown or none
    int logRow = 0;    // the Event log row the entry landed in
};
