#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The one way the core tells the operator something: every part reports into it, and the
// windows and the service journal show what it carries. Reporting never waits for anyone.
class OperatorChannel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperatorChannel)

public:
    explicit OperatorChannel(QObject *parent = nullptr);

    void report(const QString &message);
    // Runs step; a VarnelError (or any other exception) is reported and the caller goes on.
    // Returns whether the step ran to its end.
    bool guarded(const std::function<void()> &step);

signals:
    void reported(const QString &message);
};
