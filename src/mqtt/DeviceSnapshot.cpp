/*
 * Rebuilds the device snapshot from the whole Device table on each call and diffs it against the
 * previous one. A row is taken only when its phone is a valid topic level not already seen, so the
 * upper of two duplicate rows wins. A device whose name, status, battery and fault mark are
 * unchanged keeps its old entry and payload; otherwise the payload is rebuilt. Phones that were
 * present last time and are missing now are reported as removed. The new map and order then
 * replace the old ones.
 */
#include "mqtt/DeviceSnapshot.h"

#include "common/Table.h"
#include "mqtt/SitePayloads.h"
#include "mqtt/TopicName.h"
#include "supervision/DeviceTables.h"

DeviceSnapshot::Changes DeviceSnapshot::update(const Table &devices, const FaultMarks &marks)
{
    Changes changes;
    QHash<QString, Device> now;
    QList<QString> order;
    now.reserve(devices.rows());
    // Row 0 is never read. Each pass starts from an empty map, so a device absent from this table
    // cannot linger.
    for (int row = 1; row < devices.rows(); ++row) {
        const QString phone = devices.cell(DeviceTables::kDevicePhone, row);
        if (!TopicName::isLevel(phone) || now.contains(phone))
            continue;
        const QString name = devices.cell(DeviceTables::kDeviceName, row);
        const qint32 failedTest = devices.intAt(DeviceTables::kDeviceStatus, row);
        const qint32 lowBattery = devices.intAt(DeviceTables::kDeviceBattery, row);
        const FaultMark mark = marks.value(phone);
        const auto before = m_devices.constFind(phone);
        Device entry;
        if (before != m_devices.cend() && before->name == name &&
            before->failedTest == failedTest && before->lowBattery == lowBattery &&
            before->mark == mark) {
            entry = *before;
        } else {
            entry = {
                name,
                SitePayloads::device({name, phone, failedTest, lowBattery, mark.state, mark.note}),
                failedTest, lowBattery, mark};
            // A rebuilt entry is reported only when its bytes differ, so a change to a compared
            // cell that yields the same payload publishes nothing.
            if (before == m_devices.cend() || before->payload != entry.payload)
                changes.changed.append(phone);
        }
        now.insert(phone, std::move(entry));
        order.append(phone);
    }
    // Removals follow the previous table order, since m_order still holds the last call's phones
    // here.
    for (const QString &phone : std::as_const(m_order)) {
        if (!now.contains(phone))
            changes.removed.append(phone);
    }
    m_devices = std::move(now);
    m_order = std::move(order);
    return changes;
}
