#include "app/VarnelApplication.h"

#include "common/ErrorMessage.h"
#include "ui/ErrorBox.h"

VarnelApplication::VarnelApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool VarnelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorBox::show(activeWindow(), ErrorMessage::ofCurrentException());
    }
    return false;
}
