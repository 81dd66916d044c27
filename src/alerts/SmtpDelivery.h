#pragma once

#include "alerts/AlertComposer.h"
#include "alerts/AlertEntry.h"
#include "alerts/AlertSettings.h"
#include "alerts/AlertTexts.h"
#include "alerts/SmtpTransfer.h"

#include <QObject>
#include <QTimer>

#include <atomic>

class AlertOutbox;

struct SmtpDeliveryTiming
{
    int firstRetryMs = 30 * 1000;
    int longestRetryMs = 30 * 60 * 1000;
    qint64 overdueMs = 24 * 3600 * 1000LL;
    SmtpTransfer::Timeouts timeouts;
};

// The delivery worker: lives on a thread of its own and sends the outbox's messages one at a
// time, oldest first. A message leaves the outbox only after the server accepted it; after a
// failure the same message is tried again after a pause that doubles from 30 s up to 30 min.
class SmtpDelivery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmtpDelivery)

public:
    using Timing = SmtpDeliveryTiming;

    // What a delivery needs besides the outbox, taken on the window thread.
    struct Setup
    {
        AlertSettings settings;
        QString password;
        AlertTexts texts;
        QString site;
    };

    explicit SmtpDelivery(AlertOutbox &outbox, Timing timing, QObject *parent = nullptr);

    // Thread-safe: an attempt under way gives up at once.
    void abort() { m_cancel.cancel(); }

    // Called on the worker's thread (queued).
    void configure(const SmtpDelivery::Setup &setup);
    // Something was filed: send what is due unless a retry pause runs.
    void wake();

signals:
    // After every attempt; detail is the server's answer or what went wrong.
    void attempted(const QString &id, SmtpTransfer::Outcome outcome, const QString &detail);
    // A message waiting this long is named once.
    void overdue(const AlertEntry &entry);

private:
    void run();
    void scheduleNext();
    static qint64 nowMs();

    AlertOutbox &m_outbox;
    Timing m_timing;
    Setup m_setup;
    bool m_configured = false;
    QTimer m_timer;
    qint64 m_pauseUntilMs = 0;
    int m_retryMs = 0;
    SmtpTransfer::Cancel m_cancel;
};
