#include "app/VarnelApplication.h"

#include "ui/ErrorBox.h"
#include "common/VarnelError.h"

VarnelApplication::VarnelApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool VarnelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const VarnelError &error) {
        ErrorBox::show(activeWindow(), error.message());
    } catch (const std::exception &error) {
        ErrorBox::show(activeWindow(), QString::fromLocal8Bit(error.what()));
    }
    return false;
}
