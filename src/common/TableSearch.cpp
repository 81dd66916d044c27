#include "common/TableSearch.h"

#include "common/Table.h"
#include "common/VarnelError.h"

TableSearch::TableSearch(const Table *table)
    : m_table(table)
{
}

void TableSearch::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_last = {};
}

bool TableSearch::matches(int col, int row) const
{
    // The table keeps the text of cut-off rows; they are not part of it and must not count.
    return !m_text.isEmpty() && row < m_table->rows() && col < m_table->cols()
           && m_table->cell(col, row).contains(m_text, Qt::CaseInsensitive);
}

bool TableSearch::lastStillCurrent() const
{
    // A header match leaves the operator's row alone, so it stays the place to go on from.
    return m_last.isValid() && m_last.row < m_table->rows() && m_last.col < m_table->cols()
           && (m_last.row == 0 || m_last.row == m_table->currentRow());
}

TableSearch::Position TableSearch::find(int step)
{
    const int cols = m_table->cols();
    const int cells = m_table->rows() * cols;
    if (m_text.isEmpty())
        return m_last = {};
    int first;
    if (lastStillCurrent()) {
        first = m_last.row * cols + m_last.col + step;
    } else {
        // The operator's row counts as where we stand: its own cells come first either way.
        const int row = m_table->currentRow();
        first = step > 0 ? row * cols : row * cols + cols - 1;
    }
    for (int n = 0; n < cells; ++n) {
        const int at = ((first + n * step) % cells + cells) % cells;
        if (matches(at % cols, at / cols))
            return m_last = {at % cols, at / cols};
    }
    return m_last = {};
}

TableSearch::Position TableSearch::findNext()
{
    return find(1);
}

TableSearch::Position TableSearch::findPrev()
{
    return find(-1);
}

int TableSearch::matchCount() const
{
    if (m_text.isEmpty())
        return 0;
    int count = 0;
    for (int row = 0; row < m_table->rows(); ++row)
        for (int col = 0; col < m_table->cols(); ++col)
            count += matches(col, row) ? 1 : 0;
    return count;
}

int TableSearch::matchIndex() const
{
    if (!m_last.isValid() || !matches(m_last.col, m_last.row))
        return 0;
    int index = 0;
    for (int row = 0; row <= m_last.row; ++row)
        for (int col = 0; col < m_table->cols() && (row < m_last.row || col <= m_last.col); ++col)
            index += matches(col, row) ? 1 : 0;
    return index;
}

QString TableSearch::resultText(QStringView format) const
{
    // The format may come from a language file: only %d and %s are filled, nothing else runs.
    return VarnelError::format(format,
                               {QString::number(matchIndex()), QString::number(matchCount())});
}
