#pragma once

#include "common/CellAttributes.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

// What a table holds: its size, the texts of its cells, their attributes and the sizes of its
// columns and rows. A copy costs a few reference counts and keeps what it holds while the table
// goes on changing, so a large table can be written out on another thread from the moment a
// copy was taken (Table::snapshot).
class TableContent
{
public:
    static constexpr int kDefaultColWidth = 64;
    static constexpr int kDefaultRowHeight = 24;

    int rows() const { return m_rowCount; }
    int cols() const { return m_colCount; }
    // The cell's text where the content holds it, without giving it a copy of its own.
    QStringView storedText(int col, int row) const;
    std::optional<CellAttributes> attributes(int col, int row) const;
    int colWidth(int col) const;
    int rowHeight(int row) const;

protected:
    explicit TableContent(int cols)
        : m_colCount(std::max(1, cols))
    {
    }

    // Attributed cells are few and their sets mostly alike: a row names each of its attributed
    // cells with the index of a set kept once for the whole table.
    struct AttributeRef
    {
        int col;
        int set;
    };

    // Cells row by row, m_stride to a row, in one block rather than a list per row, so a loaded
    // table costs no allocation per row. Cells may point into held text (m_held), which every
    // copy keeps alive; the table gives such a cell its own copy when it is first read, hence
    // mutable. May hold more rows and columns than the counts: those cut off by a shrink.
    mutable QList<QString> m_cells;
    int m_stride = 0;
    QList<QString> m_held;
    // By row, as far as the last row with attributes.
    QList<QList<AttributeRef>> m_attributes;
    QList<CellAttributes> m_attributeSets;
    QList<int> m_colWidths;
    QList<int> m_rowHeights;
    int m_rowCount = 2;
    int m_colCount;
};
