#pragma once

class QKeyEvent;
class QWidget;

// Enter in a dialog whose buttons are not default push buttons: these say whether a key is
// Enter (either key), and press the button that has the focus, as people expect Enter to do.
namespace EnterKey {

bool isEnter(const QKeyEvent *event);
// True when the focus was on an enabled button of `dialog`, which has now been clicked.
bool clickFocusedButton(QWidget *dialog);

} // namespace EnterKey
