#pragma once

#include "alerts/AlertEntry.h"
#include "alerts/AlertOutbox.h"
#include "alerts/AlertSettings.h"
#include "alerts/DigestSchedule.h"
#include "alerts/SmtpDelivery.h"
#include "alerts/SmtpProbe.h"

#include <QObject>
#include <QThread>

#include <optional>

class Clock;
class DeviceTables;
class MessageCatalogue;
class OperatorChannel;
struct RecordedEvent;
struct TestSummary;

// Outside AlertCenter so that its constructor can take it as a default argument; tests shorten
// the waits.
struct AlertCenterTiming
{
    qint64 batchWindowMs = AlertOutbox::kBatchWindowMs;
    int digestCheckMs = 60000;
    SmtpDeliveryTiming delivery;
};

// E-mail alerts, the one part the console connects to: it turns what the core reports (Event
// log entries, the end of a periodic test, the link, the operator's messages) into outbox
// entries and has them delivered. The window thread only takes a snapshot and hands it on: the
// outbox is written on one worker, the mail sent from another.
class AlertCenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertCenter)

public:
    using Timing = AlertCenterTiming;

    AlertCenter(const QString &outboxFolder, const MessageCatalogue &messages, const Clock &clock,
                const DeviceTables &tables, OperatorChannel &channel, Timing timing = {},
                QObject *parent = nullptr);
    ~AlertCenter() override;

    // Takes in the outbox earlier runs left and starts delivering it.
    void start();
    // New settings and the password from the secret store; the site names the console. While
    // the password is not known yet (nullopt) alerts are filed but none is sent.
    void apply(const AlertSettings &settings, const std::optional<QString> &password,
               const QString &site);
    const AlertSettings &settings() const { return m_settings; }
    const QString &outboxFolder() const { return m_outbox.folder(); }

    void onEventRecorded(const RecordedEvent &entry);
    void onTestConcluded(const TestSummary &summary);
    // Supervision has been lost since then, for the reason given in the operator's words.
    void onLinkLost(qint64 since, const QString &reason);
    // ...and is back now after a loss that was announced.
    void onLinkBack(qint64 since, qint64 now);
    void onOperatorReported(const QString &message);

    // At exit: a transfer under way is cut short and nothing more is sent; what was not
    // delivered stays in the outbox for the next start.
    void stopDelivering();

    // A test message with these settings, sent at once and never queued, the settings in force
    // left as they are; answered by testAnswered. Without password the one in force is used.
    void sendTest(const AlertSettings &settings, const std::optional<QString> &password);
    // The daily summary of open problems, now.
    void sendDigest();

signals:
    // The server's acceptance or why the test message failed.
    void testAnswered(const QString &text);
    // A message undelivered for a day, for the operator's record.
    void overdueNoted(const QString &text);
    // Every accepted message, with its outbox id.
    void delivered(const QString &id);

private:
    // Hands the items to the outbox's worker and returns. Once they are filed the delivery
    // worker is woken.
    void file(AlertKind kind, const QList<AlertItem> &items, const AlertTestFacts &facts = {});
    void onAttempted(const QString &id, SmtpTransfer::Outcome outcome, const QString &detail);
    void onOverdue(const AlertEntry &entry);
    // Says text unless the last failure was of the same kind: a retry that fails the same way
    // (its details, like a time taken, may differ) is not news.
    void reportOnce(const QString &kind, const QString &text);
    void report(const QString &text);
    QString outcomeText(SmtpTransfer::Outcome outcome, const QString &detail) const;
    void pushSetup();

    const MessageCatalogue &m_messages;
    const Clock &m_clock;
    const DeviceTables &m_tables;
    OperatorChannel &m_channel;
    AlertOutbox m_outbox;
    AlertSettings m_settings;
    std::optional<QString> m_password;
    QString m_site;
    QThread m_diskThread;
    QThread m_deliveryThread;
    QObject *m_diskContext;
    SmtpDelivery *m_delivery;
    DigestSchedule m_digest;
    SmtpProbe m_probe;
    QString m_lastFailureKind;
    bool m_reporting = false;
};
