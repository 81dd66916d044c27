#include "ui/widgets/GridView.h"

#include "common/Table.h"
#include "ui/widgets/PlainToolTip.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

GridView::GridView(Table *table, QWidget *parent)
    : QTableView(parent)
    , m_table(table)
    , m_delegate(new MatchDelegate(table, this))
{
    setModel(table);
    setItemDelegate(m_delegate);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    // Tab leaves the grid for the next control; the arrows move inside it.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed sections: the view never measures rows, which keeps huge tables instant.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);

    QPalette colours = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, kCurrentRowColor);
        colours.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    setPalette(colours);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { followView(current); });
    connect(table, &Table::currentRowChanged, this, [this] { selectTableRow(); });
    // A rebuild resets the model, which forgets section sizes and the selection.
    connect(table, &QAbstractItemModel::modelReset, this, [this] {
        applyLayout();
        selectTableRow();
    });
    connect(table, &QAbstractItemModel::columnsInserted, this, [this] { applyLayout(); });
    connect(table, &QAbstractItemModel::rowsInserted, this, [this] { selectTableRow(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        emit dblClickCell(index.column(), index.row() + 1);
    });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int col) { emit dblClickCell(col, 0); });

    applyFont();
    selectTableRow();
}

void GridView::setColumnWidths(const QList<int> &widths)
{
    m_widths = widths;
    applyLayout();
}

void GridView::setStretchColumn(int col)
{
    m_stretchColumn = col;
    applyLayout();
}

void GridView::applyLayout()
{
    QHeaderView *header = horizontalHeader();
    for (int col = 0; col < header->count(); ++col) {
        header->setSectionResizeMode(col, col == m_stretchColumn ? QHeaderView::Stretch
                                                                 : QHeaderView::Interactive);
        if (col < m_widths.size() && col != m_stretchColumn)
            header->resizeSection(col, m_widths[col]);
    }
}

void GridView::applyFont()
{
    QFont bold = font();
    bold.setBold(true);
    horizontalHeader()->setFont(bold);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void GridView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        applyFont();
    QTableView::changeEvent(event);
}

void GridView::setMarker(MatchDelegate::Marker marker)
{
    m_delegate->setMarker(std::move(marker));
    viewport()->update();
}

bool GridView::isMarked(int col, int row) const
{
    return row > 0 && m_delegate->isMarked(model()->index(row - 1, col));
}

void GridView::showCell(int col, int row)
{
    if (row <= 0) {
        scrollToTop();
        return;
    }
    m_table->setCurrentRow(row);
    const QModelIndex at = model()->index(row - 1, col);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    scrollTo(at);
}

void GridView::selectTableRow()
{
    const QModelIndex at =
        model()->index(m_table->currentRow() - 1, std::max(0, currentIndex().column()));
    if (!at.isValid())
        return;
    if (currentIndex().row() != at.row())
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    scrollTo(at);
}

void GridView::followView(const QModelIndex &current)
{
    if (current.isValid())
        m_table->setCurrentRow(current.row() + 1);
}

bool GridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_hintClipped) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex at = indexAt(help->pos());
        const QString text = at.data().toString();
        // Some room for the cell's margins, as the delegate draws them.
        const int needed = fontMetrics().horizontalAdvance(text) + 8;
        if (at.isValid() && needed > columnWidth(at.column()))
            QToolTip::showText(help->globalPos(), plainToolTip(text), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}
