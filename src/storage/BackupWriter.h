#pragma once

#include "storage/Backup.h"

#include <QObject>
#include <QThreadPool>

class OperatorChannel;

// Writes backup archives on a worker of its own, one after the other, so compressing a grown
// site's files never holds the windows; a failure is reported to the operator.
class BackupWriter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupWriter)

public:
    explicit BackupWriter(OperatorChannel &operatorChannel, QObject *parent = nullptr);

    void write(Backup::Snapshot snapshot);
    // Waits until every archive handed over so far is written.
    void waitForDone();

private:
    OperatorChannel &m_operator;
    // Last member, so it is destroyed first: it waits for the archive under way.
    QThreadPool m_worker;
};
