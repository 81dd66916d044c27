#include "common/ColumnIndex.h"

#include "common/Table.h"

ColumnIndex::ColumnIndex(const Table &table, int col)
    : m_table(table)
    , m_col(col)
{
}

int ColumnIndex::find(const QString &text) const
{
    if (m_builtAt != m_table.columnRevision(m_col))
        rebuild();
    return m_rows.value(text, 0);
}

int ColumnIndex::findOnly(const QString &text) const
{
    const int row = find(text);
    return m_repeated.contains(text) ? 0 : row;
}

void ColumnIndex::rebuild() const
{
    m_rows.clear();
    m_repeated.clear();
    m_rows.reserve(m_table.rows());
    // From the bottom up, so that an upper row holding the same text replaces a lower one.
    for (int row = m_table.rows() - 1; row >= 1; --row) {
        const QString text = m_table.cell(m_col, row);
        if (m_rows.contains(text))
            m_repeated.insert(text);
        m_rows.insert(text, row);
    }
    m_builtAt = m_table.columnRevision(m_col);
}
