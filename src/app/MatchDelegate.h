#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

// Paints grid cells as plain text, with the cells the search marks on a highlight background.
class MatchDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Tells whether the cell at table column and row is marked.
    using Marker = std::function<bool(int col, int row)>;

    static inline const QColor kMarkColor{255, 200, 0};

    explicit MatchDelegate(QObject *parent = nullptr);

    void setMarker(Marker marker) { m_marker = std::move(marker); }
    bool isMarked(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    Marker m_marker;
};
