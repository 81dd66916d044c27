#include "storage/BackupWriter.h"

#include "common/ErrorMessage.h"
#include "common/OperatorChannel.h"

BackupWriter::BackupWriter(OperatorChannel &operatorChannel, QObject *parent)
    : QObject(parent)
    , m_operator(operatorChannel)
{
    // One archive at a time: two backups of the same minute add to one archive in turn.
    m_worker.setMaxThreadCount(1);
}

void BackupWriter::write(Backup::Snapshot snapshot)
{
    m_worker.start([this, snapshot = std::move(snapshot)] {
        QString failure;
        try {
            Backup::write(snapshot);
        } catch (...) {
            failure = ErrorMessage::ofCurrentException();
        }
        if (!failure.isEmpty()) {
            QMetaObject::invokeMethod(
                this, [this, failure] { m_operator.report(failure); }, Qt::QueuedConnection);
        }
    });
}

void BackupWriter::waitForDone()
{
    m_worker.waitForDone();
}
