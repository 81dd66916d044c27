#pragma once

#include <QString>

class QWidget;

// The operator's error box: the message as plain text and one OK button.
class ErrorBox
{
public:
    static void show(QWidget *parent, const QString &message);
};
