#include "ui/widgets/PhoneEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr QChar kBlank = u'_';
} // namespace

PhoneEdit::PhoneEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(u"\\0999999999;_"_s);
    clearToMask();
}

QString PhoneEdit::phoneText() const
{
    QString text = displayText();
    text.replace(kBlank, u' ');
    return text;
}

void PhoneEdit::clearToMask()
{
    clear();
    setModified(false);
    m_earlier = text();
}

bool PhoneEdit::holdsInvalidInput() const
{
    return isModified() && !hasAcceptableInput();
}

void PhoneEdit::focusInEvent(QFocusEvent *event)
{
    if (!isModified())
        m_earlier = text();
    QLineEdit::focusInEvent(event);
}

void PhoneEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of the window counts as leaving the field: the error box
    // itself, a pop-up or another window taking the focus do not.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (!holdsInvalidInput())
        return;
    // After the focus change has finished, so the field can take the focus back.
    QTimer::singleShot(0, this, [this] {
        if (!holdsInvalidInput())
            return;
        setFocus(Qt::OtherFocusReason);
        emit invalidInput();
    });
}

void PhoneEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isModified()) {
        setText(m_earlier);
        setModified(false);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
