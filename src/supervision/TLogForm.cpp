/*
 * Shows the Event log table in a GridForm and registers its translations through GridForm.
 */
#include "supervision/TLogForm.h"

TLogForm::TLogForm(Table *eventLog, QWidget *parent)
    : GridForm({u"LogForm"_qs, u"Лог"_qs, u"LogGrid"_qs, {140, 153, 241}, 2}, eventLog, parent)
{
}

void TLogForm::registerTranslations(TranslationList &list)
{
    GridForm::registerTranslations(list, 2);
}
