#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The error box: one OK button, the messages as plain text. It comes up without a nested event
// loop, so whoever reports an error goes on at once and a console left alone keeps supervising.
// It stands over the window the operator is in (FrontWindow), takes the focus and follows the
// front when that window goes away or a modal one comes up. Messages that come while it is open
// join it, listed in order under a count in its title, so none waits unseen behind another; a
// message already listed is not added again, so a flapping port cannot pile it up.
namespace ErrorBox {

// fallback: where the box goes when no console window is in front (the main window).
void show(QWidget *fallback, const QString &message);

// The box on screen, if any.
QMessageBox *current();
// The messages it lists.
qsizetype count();

} // namespace ErrorBox
