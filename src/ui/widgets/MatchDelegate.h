#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

class Table;

// Paints grid cells as plain text in the alignment and font a cell's attributes ask for, with
// the cells the search marks on a highlight background.
class MatchDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Tells whether the cell at table column and row is marked.
    using Marker = std::function<bool(int col, int row)>;

    static inline const QColor kMarkColor{255, 200, 0};

    explicit MatchDelegate(const Table *table, QObject *parent = nullptr);

    void setMarker(Marker marker) { m_marker = std::move(marker); }
    bool isMarked(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const Table *m_table;
    Marker m_marker;
};
