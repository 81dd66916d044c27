#include "ui/TDevGridForm.h"

using namespace Qt::StringLiterals;

TDevGridForm::TDevGridForm(Table *devices, QWidget *parent)
    : GridForm({u"DevGridForm"_s, u"DevGridForm"_s, u"DevicesGrid"_s, {50, 269, 121, 80, 80}, 1},
               devices, parent)
{
}

void TDevGridForm::registerTranslations(TranslationList &list)
{
    GridForm::registerTranslations(list, 2);
}
