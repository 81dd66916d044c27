#include "ui/TDevGridForm.h"

TDevGridForm::TDevGridForm(Table *devices, QWidget *parent)
    : GridForm({u"DevGridForm"_qs, u"DevGridForm"_qs, u"DevicesGrid"_qs, {50, 269, 121, 80, 80}, 1},
               devices, parent)
{
}

void TDevGridForm::registerTranslations(TranslationList &list)
{
    GridForm::registerTranslations(list, 2);
}
