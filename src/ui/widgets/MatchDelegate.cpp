#include "ui/widgets/MatchDelegate.h"

#include "common/Table.h"

using namespace Qt::StringLiterals;

namespace {

Qt::Alignment horizontalAlignment(const QString &alignment)
{
    if (alignment == u"taRightJustify")
        return Qt::AlignRight;
    if (alignment == u"taCenter")
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// A cell without a font name of its own keeps the view's font, size and style included.
void applyFont(QFont &font, const CellAttributes &attributes)
{
    if (attributes.fontName.isEmpty())
        return;
    font.setFamily(attributes.fontName);
    if (attributes.fontSize > 0)
        font.setPointSize(attributes.fontSize);
    font.setBold(attributes.fontStyle.contains(u"fsBold"_s));
    font.setItalic(attributes.fontStyle.contains(u"fsItalic"_s));
    font.setUnderline(attributes.fontStyle.contains(u"fsUnderline"_s));
    font.setStrikeOut(attributes.fontStyle.contains(u"fsStrikeOut"_s));
}

} // namespace

MatchDelegate::MatchDelegate(const Table *table, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_table(table)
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
    if (const auto attributes = m_table->attributes(index.column(), index.row() + 1)) {
        // Rows are one line high: only the horizontal alignment is the cell's.
        option->displayAlignment = horizontalAlignment(attributes->alignment) | Qt::AlignVCenter;
        applyFont(option->font, *attributes);
    }
    if (isMarked(index))
        option->backgroundBrush = kMarkColor;
}
