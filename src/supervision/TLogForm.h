#pragma once

#include "app/GridForm.h"

// The log window: the Event log, newest entries as they come, with no commands of its own.
class TLogForm : public GridForm
{
    Q_OBJECT

public:
    explicit TLogForm(Table *eventLog, QWidget *parent = nullptr);

    void registerTranslations(TranslationList &list);
};
