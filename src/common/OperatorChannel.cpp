/*
 * Relays messages to whoever listens on reported; guarded runs a step and turns any exception
 * escaping it into a reported message and a false return.
 */
#include "common/OperatorChannel.h"

#include "common/ErrorMessage.h"

OperatorChannel::OperatorChannel(QObject *parent)
    : QObject(parent)
{
}

void OperatorChannel::report(const QString &message)
{
    emit reported(message);
}

bool OperatorChannel::guarded(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (...) {
        report(ErrorMessage::ofCurrentException());
        return false;
    }
}
