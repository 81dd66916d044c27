#pragma once

#include <QtGlobal>

class Table;

// The layout both problem lists share: the headers "Ном.", "Име", "Телефон", "Дата" and one row
// per device whose time cell marks a problem, in Device table order.
namespace ProblemRows {

constexpr int kColumns = 4;

void setHeaders(Table &list);
// Writes rows 1, 2, ... with number, name, phone and the problem's time for every device whose
// time cell passes hasProblem, growing the list to fit; returns how many.
int fill(Table &list, const Table &devices, int timeColumn, bool (*hasProblem)(qint32 time));

} // namespace ProblemRows
