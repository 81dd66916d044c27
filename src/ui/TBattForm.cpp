/*
 * Shows the battery problem table in a GridForm drawn in bold, with one context-menu action on the
 * grid that emits N2Click. registerTranslations lists GridForm's entries from id 2, then the
 * action's caption as id 20.
 */
#include "ui/TBattForm.h"

#include "i18n/TranslationList.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/TextTranslation.h"

#include <QAction>

using namespace Qt::StringLiterals;

TBattForm::TBattForm(Table *battProblems, QWidget *parent)
    : GridForm({u"BattForm"_s,
                u"Ниско ниво на батерия"_s,
                u"BattProblemsGrid"_s,
                {50, 206, 175, 145},
                {1},
                {}},
               battProblems, parent)
    , m_delete(new QAction(u"Изтриване"_s, this))
{
    QFont bold = grid()->font();
    bold.setBold(true);
    grid()->setFont(bold);
    m_delete->setObjectName(u"N2"_s);
    grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid()->addAction(m_delete);
    connect(m_delete, &QAction::triggered, this, &TBattForm::N2Click);
}

void TBattForm::registerTranslations(TranslationList &list)
{
    GridForm::registerTranslations(list, 2);
    TextTranslation::addText(list, 20, u"N2.Caption"_s, m_delete, this);
}
