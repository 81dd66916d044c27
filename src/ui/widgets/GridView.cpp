#include "ui/widgets/GridView.h"

#include "common/Table.h"
#include "common/UnixTime.h"
#include "ui/widgets/ControlNames.h"
#include "ui/widgets/GridTextModel.h"
#include "ui/widgets/PlainToolTip.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

GridView::GridView(Table *table, QWidget *parent)
    : QTableView(parent)
    , m_table(table)
    , m_text(new GridTextModel(table, this))
    , m_delegate(new MatchDelegate(table, this))
{
    setModel(m_text);
    setItemDelegate(m_delegate);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    // Tab leaves the grid for the next control; the arrows move inside it.
    setTabKeyNavigation(false);
    ControlNames::mark(this, {}, u"lblstrGridInfo");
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
    // A row appended to a hidden grid (an Event log entry while the log window is closed) waits
    // for the grid to be shown; the table's own current row is followed in any case.
    connect(table, &QAbstractItemModel::rowsInserted, this, [this] {
        if (isVisible())
            selectTableRow();
        else
            m_scrollPending = true;
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        emit dblClickCell(index.column(), index.row() + 1);
    });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int col) { emit dblClickCell(col, 0); });
    // A column the operator drags, or one fitted to its content, changes what the stretched
    // columns have left.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col) {
        if (!m_fitting && !m_stretchColumns.contains(col))
            fitStretchColumns();
    });

    applyFont();
    selectTableRow();
}

void GridView::setColumnWidths(const QList<int> &widths)
{
    m_widths = widths;
    applyLayout();
}

void GridView::setStretchColumns(const QList<int> &cols)
{
    m_stretchColumns = cols;
    applyLayout();
}

void GridView::setTimeColumns(const QList<int> &cols)
{
    m_text->setTimeColumns(cols);
    applyLayout();
}

void GridView::followLocale()
{
    for (const int col : m_text->timeColumns()) {
        if (!m_stretchColumns.contains(col))
            horizontalHeader()->resizeSection(col, designedWidth(col));
    }
    viewport()->update();
}

int GridView::designedWidth(int col) const
{
    int width = col < m_widths.size() ? m_widths[col] : horizontalHeader()->defaultSectionSize();
    if (m_text->timeColumns().contains(col)) {
        // A date of wide digits as the locale writes it, with the cell's margins.
        const QString sample =
            GridTextModel::timeText(UnixTime::toInt32(UnixTime::fromCivil(2028, 12, 28, 20, 58)));
        width = std::max(width, fontMetrics().horizontalAdvance(sample) + 12);
    }
    return width;
}

void GridView::applyLayout()
{
    QHeaderView *header = horizontalHeader();
    for (int col = 0; col < header->count(); ++col) {
        const bool stretched = m_stretchColumns.contains(col);
        // Stretched columns are sized to the view, never dragged.
        header->setSectionResizeMode(col,
                                     stretched ? QHeaderView::Fixed : QHeaderView::Interactive);
        if (!stretched && (col < m_widths.size() || m_text->timeColumns().contains(col)))
            header->resizeSection(col, designedWidth(col));
    }
    fitStretchColumns();
}

void GridView::fitStretchColumns()
{
    QHeaderView *header = horizontalHeader();
    QList<int> stretched;
    int others = 0;
    int shares = 0;
    for (int col = 0; col < header->count(); ++col) {
        if (header->isSectionHidden(col))
            continue;
        if (m_stretchColumns.contains(col)) {
            stretched << col;
            shares += designedWidth(col);
        } else {
            others += header->sectionSize(col);
        }
    }
    if (stretched.isEmpty() || shares <= 0)
        return;
    const int room = std::max(0, viewport()->width() - others);
    m_fitting = true;
    int left = room;
    for (qsizetype i = 0; i < stretched.size(); ++i) {
        const int col = stretched[i];
        // The last one takes what rounding left over, so the columns end at the view's edge.
        const int share =
            i + 1 == stretched.size() ? left : int(qint64(room) * designedWidth(col) / shares);
        header->resizeSection(col, std::max(share, header->minimumSectionSize()));
        left -= share;
    }
    m_fitting = false;
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitStretchColumns();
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
    // Scrolling lays the view out; a hidden grid does it once, when it is shown.
    if (isVisible())
        scrollTo(at);
    else
        m_scrollPending = true;
}

void GridView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_scrollPending) {
        m_scrollPending = false;
        selectTableRow();
    }
}

void GridView::followView(const QModelIndex &current)
{
    if (current.isValid())
        m_table->setCurrentRow(current.row() + 1);
}

bool GridView::isClipped(const QModelIndex &at) const
{
    // Measured as the delegate lays the cell out: in the cell's own font, with its margins.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return itemDelegateForIndex(at)->sizeHint(option, at).width() > visualRect(at).width();
}

bool GridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_hintClipped) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex at = indexAt(help->pos());
        if (at.isValid() && isClipped(at))
            QToolTip::showText(help->globalPos(), plainToolTip(at.data().toString()), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}
