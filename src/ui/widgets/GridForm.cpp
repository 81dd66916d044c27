/*
 * Makes a top-level window that holds a grid above its search footer. The layout supplies names,
 * caption and column widths, and registerTranslations adds the caption and the grid block to a
 * translation list.
 */
#include "ui/widgets/GridForm.h"

#include "i18n/TranslationList.h"
#include "ui/widgets/GridTranslation.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/SearchFooter.h"
#include "ui/widgets/TextTranslation.h"

#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

GridForm::GridForm(const Layout &layout, Table *table, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_gridName(layout.gridName)
    , m_grid(new GridView(table, this))
    , m_footer(new SearchFooter(m_grid, this))
{
    setObjectName(layout.objectName);
    setWindowTitle(layout.caption);
    m_grid->setObjectName(layout.gridName);
    m_grid->setColumnWidths(layout.widths);
    m_grid->setStretchColumns(layout.stretchColumns);
    m_grid->setTimeColumns(layout.timeColumns);
    // Wide enough for every column at its set width, a date column at its date's.
    int width = 0;
    // Stretch columns count at their set width and the others at the larger of that and the grid's
    // width: for example, widths {100, 60} with column 1 stretched and column 0 at 140 in the grid
    // give 200.
    for (int col = 0; col < layout.widths.size(); ++col)
        width += layout.stretchColumns.contains(col)
                     ? layout.widths[col]
                     : std::max(layout.widths[col], m_grid->columnWidth(col));
    // 40 pixels are added to the column sum, and the height starts at 480.
    resize(width + 40, 480);

    auto *box = new QVBoxLayout(this);
    // Zero margins and spacing let the grid and footer fill the window from edge to edge.
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_grid, 1);
    box->addWidget(m_footer);
    // Escape puts the window away, as it does every dialog of the console.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
}

void GridForm::registerTranslations(TranslationList &list, int gridFirstId)
{
    TextTranslation::addCaption(list, this);
    // Grid ids start at gridFirstId, so the caller must give a range that no other window uses.
    GridTranslation::addGridBlock(list, gridFirstId, m_gridName, m_grid, m_footer);
}
