#include "app/VarnelApplication.h"

#include "common/VarnelError.h"

#include <QMessageBox>

VarnelApplication::VarnelApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool VarnelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const VarnelError &error) {
        showError(activeWindow(), error.message());
    } catch (const std::exception &error) {
        showError(activeWindow(), QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void VarnelApplication::showError(QWidget *parent, const QString &message)
{
    // Messages may carry names, SMS text or file contents: never rich text.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Varnel"), message, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
