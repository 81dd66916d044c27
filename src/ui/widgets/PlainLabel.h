#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label that never reads its text as markup: its texts come from the controller, the
// operator's data and language files.
QLabel *plainLabel(const QString &text, QWidget *parent, const QString &objectName = QString());
