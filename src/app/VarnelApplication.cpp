#include "app/VarnelApplication.h"

#include "app/StderrLog.h"
#include "common/ErrorMessage.h"
#include "common/OperatorChannel.h"

VarnelApplication::VarnelApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool VarnelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString message = ErrorMessage::ofCurrentException();
        // Before the console exists, or after it is gone, the journal still hears of it.
        if (m_channel)
            m_channel->report(message);
        else
            StderrLog::write(StderrLog::Priority::Error, message);
    }
    return false;
}
