/*
 * Persists and locates the last acknowledged Event log entry. read and write convert a Position to
 * and from a compact JSON object with "row" and "cells". firstUnsent searches the current log for
 * that entry, stepping back by the trim size.
 */
#include "mqtt/EventCursor.h"

#include "common/Table.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int kColumns = 3;

} // namespace

std::optional<EventCursor::Position> EventCursor::read(const QString &fileName)
{
    QFile file(fileName);
    // An oversized file is rejected before parsing. Unparsable JSON yields an empty object, so row
    // becomes 0 and the check below rejects it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.read(kMaxFileBytes)).object();
    const QJsonArray cells = object.value(u"cells"_s).toArray();
    const int row = object.value(u"row"_s).toInt(0);
    // A cursor must name a row of at least 1 and carry exactly the three cells that rowCells
    // produces.
    if (row < 1 || cells.size() != kColumns)
        return std::nullopt;
    Position position{row, {}};
    for (const QJsonValue &cell : cells)
        position.cells.append(cell.toString());
    return position;
}

bool EventCursor::write(const QString &fileName, const Position &position)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject object{{u"row"_s, position.row},
                             {u"cells"_s, QJsonArray::fromStringList(position.cells)}};
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // QSaveFile writes to a temporary file that commit renames into place, so a failed write
    // leaves the old cursor intact.
    return file.commit();
}

QStringList EventCursor::rowCells(const Table &log, int row)
{
    QStringList cells;
    for (int col = 0; col < kColumns; ++col)
        cells.append(log.cell(col, row));
    return cells;
}

int EventCursor::firstUnsent(const Table &log, const std::optional<Position> &cursor, int trimRows)
{
    if (!cursor)
        return log.rows();
    // The entry can only have moved up by whole trims. Example: cursor row 250, trimRows 100, a
    // log of 180 rows: row 250 is past the end, row 150 is compared next, and a match there
    // returns 151. A trimRows of 0 or less skips the search.
    for (int row = cursor->row; row >= 1 && trimRows > 0; row -= trimRows) {
        if (row < log.rows() && rowCells(log, row) == cursor->cells)
            return row + 1;
    }
    // With no match the whole log from row 1 is resent, never skipped.
    return 1;
}
