#include "app/ErrorBox.h"

#include <QMessageBox>

void ErrorBox::show(QWidget *parent, const QString &message)
{
    // Messages may carry names, file names or database texts: never rich text.
    QMessageBox box(QMessageBox::Critical, u"Varnel"_qs, message, QMessageBox::Ok, parent);
    box.setObjectName(u"ErrorBox"_qs);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
