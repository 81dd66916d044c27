#pragma once

#include <QList>
#include <QStringList>

class Table;

// A battery mark as its journal keeps it: the device's phone, its Battery cell and its row, so
// that it can be applied again to the Device table it was made on.
namespace DeviceMarks {

QStringList of(const Table &devices, int row);
// Applies the marks in order to the rows they were made on, found by phone when a row no longer
// holds it; a mark whose phone is gone is dropped.
void replay(Table &devices, const QList<QStringList> &marks);
// Whether the table already holds what the marks would leave in it.
bool heldBy(const Table &devices, const QList<QStringList> &marks);

} // namespace DeviceMarks
