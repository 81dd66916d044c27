#pragma once

#include "mqtt/SiteState.h"

#include <QByteArray>
#include <QString>

// The JSON the console publishes, compact UTF-8. Times are ISO 8601 with the local offset, or
// empty text where there is none.
namespace SitePayloads {

// A Unix time of this system (local wall clock) with the offset in force at that moment.
QString isoTime(qint64 unixTime);
// An Event log date ("dd.mm.yyyy hh:nn") the same way; empty for text of another form.
QString isoTime(QStringView tableDate);

QByteArray online(bool online);
QByteArray state(const SiteState &state, int devices);

struct Event
{
    QString date; // as the Event log holds it
    QString code;
    QString text;
    QString device;
    QString phone;
};
QByteArray event(const Event &event);

struct Device
{
    QString name;
    QString phone;
    qint64 failedTest = 0; // the Device table's Status: time of the last failed test
    qint64 lowBattery = 0; // the Device table's Battery: time of the low-battery report
    QString faultState{};  // its unclosed fault's follow-up state; empty for none
    QString faultNote{};   // the last note or action recorded about it
};
QByteArray device(const Device &device);

} // namespace SitePayloads
