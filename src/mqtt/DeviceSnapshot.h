#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class Table;

// What the follow-up book says of a device's unclosed fault: its state ("open",
// "acknowledged", "action"), empty for none, and the last note or action recorded.
struct FaultMark
{
    QString state;
    QString note;

    bool operator==(const FaultMark &) const = default;
};
using FaultMarks = QHash<QString, FaultMark>; // by phone

// The Device table as the broker last saw it: each device's payload by phone, and what a new
// look at the table changed since. Rows without a phone, or with one that cannot be a topic
// level, are no devices here; of two rows with one phone the upper wins, as lookups do.
class DeviceSnapshot final
{
public:
    struct Device
    {
        QString name;
        QByteArray payload;
        // The cells the payload was made from: a row that still holds them is not made again.
        qint32 failedTest = 0;
        qint32 lowBattery = 0;
        FaultMark mark{};
    };

    struct Changes
    {
        QList<QString> changed; // new or different payload, in table order
        QList<QString> removed;
    };

    // Takes the table as it is now; returns what differs from the last time.
    Changes update(const Table &devices, const FaultMarks &marks = {});
    const QHash<QString, Device> &devices() const { return m_devices; }
    // Phones in table order.
    const QList<QString> &order() const { return m_order; }

private:
    QHash<QString, Device> m_devices;
    QList<QString> m_order;
};
