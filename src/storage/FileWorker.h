#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

class OperatorChannel;

// The writes of one file and what goes with it (its journal), run one after the other on a
// thread of their own, so the window thread only hands them over. What a write finds out comes
// back to the owner's thread; a failure reaches the operator once until a write succeeds again.
class FileWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileWorker)

public:
    explicit FileWorker(OperatorChannel &operatorChannel, QObject *parent = nullptr);
    // Waits for the writes under way; steps not yet run on the owner's thread are dropped.
    ~FileWorker() override;

    // Runs write on the worker after every write handed over before it.
    void run(std::function<void()> write);
    // Runs step on the owner's thread, after the steps handed over before it.
    void later(std::function<void()> step);
    // Waits until every write handed over so far is done and its steps have run.
    void waitForWrites();

    // On the owner's thread: reports message unless a failure has been reported since the
    // last write that succeeded.
    void reportOnce(const QString &message);
    void succeeded() { m_failureReported = false; }

private:
    OperatorChannel &m_operator;
    bool m_failureReported = false;
    // Last member, so it is destroyed first: it waits for the writes under way.
    QThreadPool m_pool;
};
