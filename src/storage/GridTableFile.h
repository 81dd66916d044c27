#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class Table;
class TableContent;

// The Grid table file: a whole table (size, column widths, row heights, every cell's text and
// the attributes of the cells that carry any) as a sequence of tagged binary records.
class GridTableFile final
{
public:
    // Bound on the table size a file may ask for, in cells (rows times columns): far above any
    // table of this program (the Event log peaks at 30000 x 3), and low enough that a hostile
    // header cannot make the table, its views or the next save grow without limit.
    static constexpr qint64 kMaxCells = 1 << 20;

    static QByteArray toBytes(const Table &table);
    // The same from a snapshot, on any thread.
    static QByteArray toBytes(const TableContent &content);
    // Applies the file to the table; on a fault whatever was applied before it stays.
    static void fromBytes(Table &table, QByteArrayView bytes);

    // Atomic: a save that fails leaves an earlier file as it was.
    static void save(const Table &table, const QString &fileName);
    // Saves bytes made by toBytes, for a caller that also needs them.
    static void saveBytes(QByteArrayView bytes, const QString &fileName);
    static void load(Table &table, const QString &fileName);
};
