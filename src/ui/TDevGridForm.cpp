/*
 * Sets up the shared grid window for the device table, with its names, five column widths and the
 * device columns; GridForm also handles the translations.
 */
#include "ui/TDevGridForm.h"

#include "supervision/DeviceTables.h"

using namespace Qt::StringLiterals;

TDevGridForm::TDevGridForm(Table *devices, QWidget *parent)
    : GridForm({u"DevGridForm"_s,
                u"DevGridForm"_s,
                u"DevicesGrid"_s,
                {50, 269, 121, 80, 80},
                {DeviceTables::kDeviceName},
                {DeviceTables::kDeviceStatus, DeviceTables::kDeviceBattery}},
               devices, parent)
{
}

void TDevGridForm::registerTranslations(TranslationList &list)
{
    GridForm::registerTranslations(list, 2);
}
