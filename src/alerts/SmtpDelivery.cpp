/*
 * Drives the outbox from a timer. run reports overdue entries, claims one entry, composes it and
 * sends it; on success it removes the entry and runs again at once, and on failure it releases the
 * entry and waits a pause that doubles with each failure. configure must come first, and both wake
 * and the timer lead to run.
 */
#include "alerts/SmtpDelivery.h"

#include "alerts/AlertOutbox.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

SmtpDelivery::SmtpDelivery(AlertOutbox &outbox, Timing timing, QObject *parent)
    : QObject(parent)
    , m_outbox(outbox)
    , m_timing(timing)
    , m_timer(this)
    , m_retryMs(timing.firstRetryMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SmtpDelivery::run);
}

qint64 SmtpDelivery::nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void SmtpDelivery::configure(const Setup &setup)
{
    m_setup = setup;
    m_configured = true;
    wake();
}

void SmtpDelivery::wake()
{
    // Inside a pause the running retry timer will call run later; running now would retry too
    // soon.
    if (nowMs() >= m_pauseUntilMs)
        run();
}

void SmtpDelivery::run()
{
    m_timer.stop();
    if (!m_configured || m_cancel.cancelled())
        return;
    const qint64 now = nowMs();
    // While alerts are off only a test message an earlier version queued still goes.
    const bool enabled = m_setup.settings.enabled;
    if (enabled) {
        for (const AlertEntry &entry : m_outbox.takeOverdue(now, m_timing.overdueMs))
            emit overdue(entry);
    }
    const std::optional<AlertEntry> entry =
        m_outbox.claimNext(now, enabled ? std::nullopt : std::optional(AlertKind::Test));
    if (!entry) {
        if (enabled)
            scheduleNext();
        return;
    }
    const AlertSettings &settings = m_setup.settings;
    SmtpTransfer::Result result;
    if (const QString problem = settings.problem(); !problem.isEmpty()) {
        result = {SmtpTransfer::Outcome::BadSettings, problem};
    } else {
        const AlertComposer::Envelope envelope{m_setup.site, settings.from, settings.recipients()};
        const SmtpTransfer::Message message{
            settings.from, envelope.to, AlertComposer::compose(*entry, m_setup.texts, envelope)};
        result =
            SmtpTransfer::send(settings, m_setup.password, message, m_timing.timeouts, m_cancel);
    }
    const bool accepted = result.outcome == SmtpTransfer::Outcome::Accepted;
    if (accepted) {
        m_outbox.remove(entry->id);
        // Success ends the backoff, so the next failure again waits firstRetryMs.
        m_retryMs = m_timing.firstRetryMs;
        m_pauseUntilMs = 0;
        emit attempted(entry->id, result.outcome, result.detail);
        // The next one goes after the event loop had its turn (an abort, new settings).
        m_timer.start(0);
        return;
    }
    m_outbox.release(entry->id);
    // With the default timing the waits go 30 s, 60 s, 120 s and on to 960 s, then stay at the 30
    // min cap; m_pauseUntilMs keeps wake from cutting them short.
    m_pauseUntilMs = nowMs() + m_retryMs;
    m_timer.start(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, m_timing.longestRetryMs);
    emit attempted(entry->id, result.outcome, result.detail);
}

void SmtpDelivery::scheduleNext()
{
    const std::optional<qint64> due = m_outbox.nextDueMs();
    if (!due)
        return;
    // A due time already past starts the timer at 0; a far one is cut to the largest int QTimer
    // takes.
    const qint64 wait = std::clamp<qint64>(*due - nowMs(), 0, std::numeric_limits<int>::max());
    m_timer.start(int(wait));
}
