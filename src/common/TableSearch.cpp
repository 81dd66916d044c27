#include "common/TableSearch.h"

#include "common/Table.h"
#include "common/VarnelError.h"

#include <algorithm>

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
    m_matchesRevision.reset();
}

bool TableSearch::matches(int col, int row) const
{
    // The table keeps the text of cut-off rows; they are not part of it and must not count.
    return !m_text.isEmpty() && row < m_table->rows() && col < m_table->cols() &&
           m_table->cell(col, row).contains(m_text, Qt::CaseInsensitive);
}

bool TableSearch::lastStillCurrent() const
{
    // A header match leaves the operator's row alone, so it stays the place to go on from.
    return m_last.isValid() && m_last.row < m_table->rows() && m_last.col < m_table->cols() &&
           (m_last.row == 0 || m_last.row == m_table->currentRow());
}

const std::vector<int> &TableSearch::matchList() const
{
    if (m_matchesRevision == m_table->revision())
        return m_matches;
    m_matches.clear();
    if (!m_text.isEmpty()) {
        const int cols = m_table->cols();
        for (int row = 0; row < m_table->rows(); ++row) {
            for (int col = 0; col < cols; ++col) {
                if (m_table->cell(col, row).contains(m_text, Qt::CaseInsensitive))
                    m_matches.push_back(row * cols + col);
            }
        }
    }
    m_matchesRevision = m_table->revision();
    return m_matches;
}

TableSearch::Position TableSearch::find(int step)
{
    const std::vector<int> &found = matchList();
    if (found.empty())
        return m_last = {};
    const int cols = m_table->cols();
    const int cells = m_table->rows() * cols;
    int first;
    if (lastStillCurrent()) {
        first = m_last.row * cols + m_last.col + step;
    } else {
        // The operator's row counts as where we stand: its own cells come first either way.
        const int row = m_table->currentRow();
        first = step > 0 ? row * cols : row * cols + cols - 1;
    }
    first = (first % cells + cells) % cells;
    int at;
    if (step > 0) {
        const auto next = std::lower_bound(found.begin(), found.end(), first);
        at = next != found.end() ? *next : found.front();
    } else {
        const auto after = std::upper_bound(found.begin(), found.end(), first);
        at = after != found.begin() ? *std::prev(after) : found.back();
    }
    return m_last = {at % cols, at / cols};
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
    return int(matchList().size());
}

int TableSearch::matchIndex() const
{
    if (!m_last.isValid() || !matches(m_last.col, m_last.row))
        return 0;
    const std::vector<int> &found = matchList();
    const int at = m_last.row * m_table->cols() + m_last.col;
    return int(std::lower_bound(found.begin(), found.end(), at) - found.begin()) + 1;
}

QString TableSearch::resultText(QStringView format) const
{
    // The format may come from a language file: only %d and %s are filled, nothing else runs.
    return VarnelError::format(format,
                               {QString::number(matchIndex()), QString::number(matchCount())});
}
