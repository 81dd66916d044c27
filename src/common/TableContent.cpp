/*
 * Serves the table's stored state for reading: cells sit in one flat list of rows m_stride wide,
 * each row's attributes are a column-sorted list of references into shared attribute sets, and
 * widths and heights sit in lists that may be shorter than the table, with defaults beyond them.
 */
#include "common/TableContent.h"

#include <utility>

QStringView TableContent::storedText(int col, int row) const
{
    if (row < 0 || col < 0 || col >= m_stride)
        return {};
    const qsizetype at = qsizetype(row) * m_stride + col;
    // Cells past the end of the list were never written and read as empty.
    return at < m_cells.size() ? QStringView(std::as_const(m_cells)[at]) : QStringView();
}

std::optional<CellAttributes> TableContent::attributes(int col, int row) const
{
    if (row < 0 || row >= m_attributes.size())
        return std::nullopt;
    const QList<AttributeRef> &refs = m_attributes[row];
    const auto found = std::lower_bound(refs.begin(), refs.end(), col,
                                        [](const AttributeRef &ref, int c) { return ref.col < c; });
    if (found == refs.end() || found->col != col)
        return std::nullopt;
    return m_attributeSets[found->set];
}

int TableContent::colWidth(int col) const
{
    return col >= 0 && col < m_colWidths.size() ? m_colWidths[col] : kDefaultColWidth;
}

int TableContent::rowHeight(int row) const
{
    return row >= 0 && row < m_rowHeights.size() ? m_rowHeights[row] : kDefaultRowHeight;
}
