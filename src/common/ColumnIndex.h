#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class Table;

// The first data row whose cell in one column holds a given text, found without a pass over the
// table: the index is built again only when that column or the table's shape has changed, so
// marks written to the other columns (a battery report, a test result) cost it nothing.
class ColumnIndex
{
public:
    ColumnIndex(const Table &table, int col);

    // The first data row (from 1) whose cell in the column equals text exactly, or 0.
    int find(const QString &text) const;
    // The one data row whose cell equals text, or 0 when none or several do.
    int findOnly(const QString &text) const;

private:
    void rebuild() const;

    const Table &m_table;
    int m_col;
    mutable QHash<QString, int> m_rows;
    mutable QSet<QString> m_repeated;
    // The column's revision the index was built at; nothing before the first build.
    mutable std::optional<quint64> m_builtAt;
};
