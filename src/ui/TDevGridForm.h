#pragma once

#include "ui/widgets/GridForm.h"

// The device table window, a service window shown and hidden together with the administrator
// window.
class TDevGridForm final : public GridForm
{
    Q_OBJECT

public:
    explicit TDevGridForm(Table *devices, QWidget *parent = nullptr);

    void registerTranslations(TranslationList &list);
};
