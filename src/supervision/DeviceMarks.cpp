/*
 * Records and replays battery marks, each a list of phone, Battery text and row number. rowOf
 * finds the row a mark belongs to: the recorded row if it still holds the same phone, otherwise
 * the first row with that phone, otherwise 0. replay applies the marks in order, so the last mark
 * for a row wins. heldBy keeps only the last value for each row and compares that with the table.
 */
#include "supervision/DeviceMarks.h"

#include "common/Table.h"
#include "supervision/DeviceTables.h"

#include <QHash>

namespace {

// These are positions inside a mark list, not columns of the Device table.
enum Cell { kPhone = 0, kBattery = 1, kRow = 2 };

// The row a mark applies to, or 0.
int rowOf(const Table &devices, const QStringList &mark)
{
    // value() returns an empty text when an item is missing, so a short mark with no phone is
    // dropped.
    const QString phone = mark.value(kPhone);
    if (phone.isEmpty())
        return 0;
    // A row that is not a number gives 0, which leads to the search by phone.
    const int row = mark.value(kRow).toInt();
    if (row >= 1 && row < devices.rows() && devices.cell(DeviceTables::kDevicePhone, row) == phone)
        return row;
    for (int at = 1; at < devices.rows(); ++at) {
        if (devices.cell(DeviceTables::kDevicePhone, at) == phone)
            return at;
    }
    return 0;
}

} // namespace

namespace DeviceMarks {

QStringList of(const Table &devices, int row)
{
    return {devices.cell(DeviceTables::kDevicePhone, row),
            devices.cell(DeviceTables::kDeviceBattery, row), QString::number(row)};
}

void replay(Table &devices, const QList<QStringList> &marks)
{
    for (const QStringList &mark : marks) {
        if (const int row = rowOf(devices, mark))
            devices.setCell(DeviceTables::kDeviceBattery, row, mark.value(kBattery));
    }
}

bool heldBy(const Table &devices, const QList<QStringList> &marks)
{
    QHash<int, QString> last;
    for (const QStringList &mark : marks) {
        if (const int row = rowOf(devices, mark))
            last.insert(row, mark.value(kBattery));
    }
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        if (devices.cell(DeviceTables::kDeviceBattery, it.key()) != it.value())
            return false;
    }
    return true;
}

} // namespace DeviceMarks
