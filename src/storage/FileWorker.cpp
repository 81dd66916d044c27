/*
 * Runs file writes one at a time on a pool of one thread, and posts follow-up steps back to the
 * owner's thread as queued calls. m_failureReported is set by a report and cleared by succeeded().
 */
#include "storage/FileWorker.h"

#include "common/OperatorChannel.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

FileWorker::FileWorker(OperatorChannel &operatorChannel, QObject *parent)
    : QObject(parent)
    , m_operator(operatorChannel)
{
    // One write at a time: a later write builds on what an earlier one left.
    m_pool.setMaxThreadCount(1);
}

FileWorker::~FileWorker()
{
    m_pool.waitForDone();
}

void FileWorker::run(std::function<void()> write)
{
    m_pool.start(std::move(write));
}

void FileWorker::later(std::function<void()> step)
{
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void FileWorker::waitForWrites()
{
    m_pool.waitForDone();
    // Delivers the queued steps that finished writes posted, so they have run before this returns.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void FileWorker::reportOnce(const QString &message)
{
    if (!std::exchange(m_failureReported, true))
        m_operator.report(message);
}
