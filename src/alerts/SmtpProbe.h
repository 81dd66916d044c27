#pragma once

#include "alerts/AlertSettings.h"
#include "alerts/AlertTexts.h"
#include "alerts/SmtpTransfer.h"

#include <QObject>
#include <QThread>

// "Send test message": the values on the page tried at once, on a thread of its own, and not
// kept. The test message never enters the outbox: one that fails is told and dropped, so a
// mistyped host leaves nothing behind to arrive later. A second try while one is under way
// waits for it.
class SmtpProbe final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmtpProbe)

public:
    struct Attempt
    {
        AlertSettings settings;
        QString password;
        AlertTexts texts;
        QString site;
    };

    explicit SmtpProbe(SmtpTransfer::Timeouts timeouts = {}, QObject *parent = nullptr);
    // A transfer under way is cut short at once.
    ~SmtpProbe() override;

    void start(const Attempt &attempt);

signals:
    // On the thread that owns the probe.
    void answered(SmtpTransfer::Outcome outcome, const QString &detail);

private:
    SmtpTransfer::Timeouts m_timeouts;
    SmtpTransfer::Cancel m_cancel;
    QThread m_thread;
    QObject *m_context;
};
