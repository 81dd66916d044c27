#include "app/MatchDelegate.h"

MatchDelegate::MatchDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

bool MatchDelegate::isMarked(const QModelIndex &index) const
{
    // Model rows are the table's data rows, which start at table row 1.
    return m_marker && index.isValid() && m_marker(index.column(), index.row() + 1);
}

void MatchDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (isMarked(index))
        option->backgroundBrush = kMarkColor;
}
