/*
 * Creates a parented QLabel that shows its text as plain text, naming it only when a name is
 * given.
 */
#include "ui/widgets/PlainLabel.h"

#include <QLabel>

QLabel *plainLabel(const QString &text, QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(text, parent);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}
