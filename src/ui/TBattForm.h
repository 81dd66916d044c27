#pragma once

#include "ui/widgets/GridForm.h"

class QAction;

// The battery window: the Battery problem list, with a pop-up command that deletes the problem
// of the operator's current row.
class TBattForm final : public GridForm
{
    Q_OBJECT

public:
    explicit TBattForm(Table *battProblems, QWidget *parent = nullptr);

    void registerTranslations(TranslationList &list);

    QAction *N2() const { return m_delete; }

signals:
    // "Изтриване" on the current row; the core decides whether that row holds a problem.
    void N2Click();

private:
    QAction *m_delete;
};
