/*
 * Runs one test send per start on a private thread. start queues the work on m_context, which
 * lives on that thread, so attempts run one after another in order. Each answer is queued back to
 * the probe's own thread.
 */
#include "alerts/SmtpProbe.h"

#include "alerts/AlertComposer.h"
#include "alerts/AlertEntry.h"

#include <QDateTime>
#include <QUuid>

using namespace Qt::StringLiterals;

SmtpProbe::SmtpProbe(SmtpTransfer::Timeouts timeouts, QObject *parent)
    : QObject(parent)
    , m_timeouts(timeouts)
    , m_context(new QObject)
{
    m_thread.setObjectName(u"alert test"_s);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SmtpProbe::~SmtpProbe()
{
    // Cancelling first ends a running transfer quickly; the blocking delete then returns only
    // after the thread has handled every call queued before it.
    m_cancel.cancel();
    QMetaObject::invokeMethod(
        m_context, [context = m_context] { delete context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void SmtpProbe::start(const Attempt &attempt)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, attempt] {
            SmtpTransfer::Result result;
            const AlertSettings &settings = attempt.settings;
            if (const QString problem = settings.problem(); !problem.isEmpty()) {
                result = {SmtpTransfer::Outcome::BadSettings, problem};
            } else {
                AlertEntry entry;
                const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
                // An id of the form "test-<ms>-" followed by twelve characters of a fresh UUID.
                entry.id = u"test-%1-%2"_s.arg(nowMs).arg(
                    QUuid::createUuid().toString(QUuid::Id128).left(12));
                entry.kind = AlertKind::Test;
                entry.createdMs = nowMs;
                entry.dueMs = nowMs;
                // One item, carrying the current time in seconds.
                entry.addItem({{}, {}, {}, QDateTime::currentSecsSinceEpoch(), 0});
                const AlertComposer::Envelope envelope{attempt.site, settings.from,
                                                       settings.recipients()};
                const SmtpTransfer::Message message{
                    settings.from, envelope.to,
                    AlertComposer::compose(entry, attempt.texts, envelope)};
                result =
                    SmtpTransfer::send(settings, attempt.password, message, m_timeouts, m_cancel);
            }
            // Queued back so that answered is emitted on the probe's thread, as its declaration
            // says, not on the worker thread.
            QMetaObject::invokeMethod(
                this, [this, result] { emit answered(result.outcome, result.detail); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
