#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The error box: one OK button, the message as plain text. Boxes come up one at a time and
// without a nested event loop, so whoever reports an error goes on at once and a console left
// alone keeps supervising. A message already on screen or waiting is not queued again, so a
// flapping port cannot pile up boxes. Only a box over a modal dialog is modal, to that dialog;
// over the main window a box leaves the window usable.
namespace ErrorBox {

void show(QWidget *parent, const QString &message);

// The box on screen, if any.
QMessageBox *current();
// Messages waiting behind it.
qsizetype waiting();

} // namespace ErrorBox
