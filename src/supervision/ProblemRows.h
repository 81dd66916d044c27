#pragma once

#include <QList>
#include <QtGlobal>

class Table;

// The layout both problem lists share: the headers "Ном.", "Име", "Телефон", "Дата" and one row
// per device whose time cell marks a problem, in Device table order.
namespace ProblemRows {

constexpr int kColumns = 4;

void setHeaders(Table &list);
// Writes rows 1, 2, ... with number, name, phone and the problem's time for every device whose
// time cell passes hasProblem, growing the list to fit; returns how many. deviceRows, when
// given, receives the Device table row of each list row in order.
int fill(Table &list, const Table &devices, int timeColumn, bool (*hasProblem)(qint32 time),
         QList<int> *deviceRows = nullptr);
// Writes list row t for Device table row: number t, name, phone and time.
void setRow(Table &list, int t, const Table &devices, int row, qint32 time);

} // namespace ProblemRows
