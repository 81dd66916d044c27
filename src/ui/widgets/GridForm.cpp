#include "ui/widgets/GridForm.h"

#include "i18n/TranslationList.h"
#include "ui/widgets/GridTranslation.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/SearchFooter.h"
#include "ui/widgets/TextTranslation.h"

#include <QVBoxLayout>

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
    m_grid->setStretchColumn(layout.stretchColumn);
    // A name cut short by its column shows whole when pointed at.
    m_grid->setHintClipped(true);
    int width = 0;
    for (const int w : layout.widths)
        width += w;
    resize(width + 40, 480);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_grid, 1);
    box->addWidget(m_footer);
}

void GridForm::registerTranslations(TranslationList &list, int gridFirstId)
{
    TextTranslation::addCaption(list, this);
    GridTranslation::addGridBlock(list, gridFirstId, m_gridName, m_grid, m_footer);
}
