#include "ui/Confirm.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Qt's message box presses a button when its mnemonic letter is typed alone. Before a step that
// cannot be undone one stray key must not answer: the letter takes Alt with it, as everywhere
// else in the console.
class AltForMnemonics final : public QObject
{
public:
    explicit AltForMnemonics(QMessageBox *box)
        : QObject(box)
        , m_box(box)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
            return false;
        for (const QAbstractButton *button : m_box->buttons()) {
            const QKeySequence mnemonic = button->shortcut();
            if (!mnemonic.isEmpty() && mnemonic[0].key() == Qt::Key(key->key()))
                return true;
        }
        return false;
    }

private:
    QMessageBox *m_box;
};

} // namespace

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
    new AltForMnemonics(box);
    // Once the question is gone, so that whatever the step reports comes up over the window
    // that asked rather than over the question closing under it.
    QObject::connect(box, &QDialog::finished, box, [box, yes, onYes = std::move(onYes)] {
        if (box->clickedButton() == yes)
            onYes();
    });
    box->open();
    box->raise();
    box->activateWindow();
    return box;
}

} // namespace Confirm
