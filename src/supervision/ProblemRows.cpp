/*
 * Fills a problem list from the Device table: headers in row 0, then one numbered row per device
 * whose time cell passes the caller's test.
 */
#include "supervision/ProblemRows.h"

#include "common/Table.h"
#include "common/UnixTime.h"
#include "supervision/DeviceTables.h"

namespace ProblemRows {

void setHeaders(Table &list)
{
    static const QStringView kHeaders[kColumns] = {u"Ном.", u"Име", u"Телефон", u"Дата"};
    for (int col = 0; col < kColumns; ++col)
        list.setCell(col, 0, kHeaders[col].toString());
}

int fill(Table &list, const Table &devices, int timeColumn, bool (*hasProblem)(qint32 time),
         QList<int> *deviceRows)
{
    int count = 0;
    if (deviceRows)
        deviceRows->clear();
    // Row 0 of the Device table is its header and is skipped.
    for (int row = 1; row < devices.rows(); ++row) {
        const qint32 time = devices.intAt(timeColumn, row);
        if (!hasProblem(time))
            continue;
        // The list grows one row per match: on the third match t is 3, the list gets 4 rows and
        // row 3 is written with number 3.
        const int t = ++count;
        list.setRows(t + 1);
        setRow(list, t, devices, row, time);
        if (deviceRows)
            deviceRows->append(row);
    }
    return count;
}

void setRow(Table &list, int t, const Table &devices, int row, qint32 time)
{
    list.setInt(0, t, t);
    list.setCell(1, t, devices.cell(DeviceTables::kDeviceName, row));
    list.setCell(2, t, devices.cell(DeviceTables::kDevicePhone, row));
    list.setCell(3, t, UnixTime::tableFormat(time));
}

} // namespace ProblemRows
