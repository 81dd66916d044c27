#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// A question the operator answers before a step that cannot be undone: Yes and No, No the
// default and the answer of Escape, so Enter, Space or Escape alone never confirms, and a
// button's mnemonic letter answers only with Alt. The texts are plain text (they may hold a
// client's name) and come from the language in force.
namespace Confirm {

struct Texts
{
    QString question;
    QString yes; // with its mnemonic, e.g. "&Да"
    QString no;
};

// Puts the question over parent's window, modal to it, and returns at once: nothing waits in a
// nested event loop, so a window closed meanwhile takes its question with it. onYes runs when
// the operator answers Yes.
QMessageBox *ask(QWidget *parent, const Texts &texts, std::function<void()> onYes);

} // namespace Confirm
