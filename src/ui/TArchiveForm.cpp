/*
 * Lets the operator pick a backup archive from a grid filled by ArchiveCatalogue from the archive
 * folder. Each showing clears the previous choice and relists the folder into m_table. A double
 * click, or Enter on the grid, resolves the row's file name through fileNameAt and accepts when
 * the name is not empty. The file column is hidden at start and again after every model reset.
 */
#include "ui/TArchiveForm.h"

#include "i18n/TranslationList.h"
#include "ui/EnterKey.h"
#include "ui/widgets/GridTranslation.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/SearchFooter.h"
#include "ui/widgets/TextTranslation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TArchiveForm::TArchiveForm(const QString &archiveFolder, QWidget *parent)
    : QDialog(parent)
    , m_catalogue(archiveFolder)
    , m_table(3)
{
    setObjectName(u"ArchiveForm"_s);
    setWindowTitle(u"Архив"_s);
    setModal(true);
    resize(360, 420);

    ArchiveCatalogue::setBuiltInHeaders(m_table);
    m_grid = new GridView(&m_table, this);
    m_grid->setObjectName(u"ArchiveGrid"_s);
    m_grid->setColumnWidths({50, 200});
    m_grid->setStretchColumn(ArchiveCatalogue::kDateColumn);
    m_grid->setColumnHidden(ArchiveCatalogue::kFileColumn, true);
    m_hint = u"Двойно кликване върху ред за зареждане"_s;
    m_grid->setToolTip(plainToolTip(m_hint));
    m_footer = new SearchFooter(m_grid, this);
    connect(m_grid, &GridView::dblClickCell, this, &TArchiveForm::ArchiveGridDblClickCell);
    // A fresh list resets the model, which shows every column again.
    connect(&m_table, &QAbstractItemModel::modelReset, this,
            [this] { m_grid->setColumnHidden(ArchiveCatalogue::kFileColumn, true); });

    m_cancel = new QPushButton(u"Отка&з"_s, this);
    m_cancel->setObjectName(u"JvBitBtn1"_s);
    // Not a default button: Enter in the search field searches, it does not cancel.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);
    layout->addLayout(buttons);
}

void TArchiveForm::showEvent(QShowEvent *event)
{
    // Each showing starts with no choice and relists the folder, so a cancelled session never
    // returns an earlier archive.
    m_chosen.clear();
    m_catalogue.listArchives(m_table);
    QDialog::showEvent(event);
}

void TArchiveForm::keyPressEvent(QKeyEvent *event)
{
    if (EnterKey::isEnter(event)) {
        // View rows are data rows: table row 0 is the header.
        const QModelIndex current = m_grid->currentIndex();
        // Enter loads only when the grid has focus and a current cell; the +1 maps view row 0 to
        // table row 1. Elsewhere Enter clicks the focused button, which may be Cancel.
        if (focusWidget() == m_grid && current.isValid())
            ArchiveGridDblClickCell(current.column(), current.row() + 1);
        else
            EnterKey::clickFocusedButton(this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TArchiveForm::ArchiveGridDblClickCell(int, int row)
{
    const QString name = ArchiveCatalogue::fileNameAt(m_table, row);
    // A row with no file name leaves the window open and nothing chosen.
    if (name.isEmpty())
        return;
    m_chosen = name;
    accept();
}

void TArchiveForm::registerTranslations(TranslationList &list)
{
    TextTranslation::addCaption(list, this);
    list.add(
        2, u"ArchiveGrid.Hint"_s, m_hint,
        [this](const QString &t) {
            m_hint = t;
            m_grid->setToolTip(plainToolTip(t));
        },
        this);
    GridTranslation::addGridBlock(list, 3, u"ArchiveGrid"_s, m_grid, m_footer);
    TextTranslation::addText(list, 21, u"JvBitBtn1.Caption"_s, m_cancel, this);
}
