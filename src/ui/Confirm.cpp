#include "ui/Confirm.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Confirm {

QMessageBox *ask(QWidget *parent, const Texts &texts, std::function<void()> onYes)
{
    auto *box = new QMessageBox(QMessageBox::Question, u"Varnel"_s, texts.question,
                                QMessageBox::NoButton, parent);
    box->setObjectName(u"ConfirmBox"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    QPushButton *yes = box->addButton(texts.yes, QMessageBox::YesRole);
    QPushButton *no = box->addButton(texts.no, QMessageBox::NoRole);
    yes->setObjectName(u"ConfirmYes"_s);
    no->setObjectName(u"ConfirmNo"_s);
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    // Once the question is gone, so that whatever the step reports comes up over the window
    // that asked rather than over the question closing under it.
    QObject::connect(box, &QDialog::finished, box, [box, yes, onYes = std::move(onYes)] {
        if (box->clickedButton() == yes)
            onYes();
    });
    box->open();
    return box;
}

} // namespace Confirm
