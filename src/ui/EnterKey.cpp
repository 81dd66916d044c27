/*
 * These helpers recognise either Enter key and click the button that holds the focus, for dialogs'
 * own key handling.
 */
#include "ui/EnterKey.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace EnterKey {

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool clickFocusedButton(QWidget *dialog)
{
    auto *button = qobject_cast<QAbstractButton *>(dialog->focusWidget());
    // A disabled button, or one in another window, leaves the key to the caller.
    if (!button || !button->isEnabled() || button->window() != dialog)
        return false;
    button->click();
    return true;
}

} // namespace EnterKey
