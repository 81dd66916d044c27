/*
 * Turns what the core reports into outbox entries and has them mailed, across three threads.
 * Methods on the window thread copy their values into lambdas queued on m_diskContext, which lives
 * on the disk thread, so every outbox write happens there in order. After each write that lambda
 * queues a wake-up to the delivery worker, and any failure is queued back to this object to be
 * reported on the window thread. The delivery worker's outcomes come back through its signals. It
 * gets settings only through pushSetup, and only once a password is known.
 */
#include "alerts/AlertCenter.h"

#include "alerts/AlertComposer.h"
#include "alerts/AlertTexts.h"
#include "common/Clock.h"
#include "common/OperatorChannel.h"
#include "common/UnixTime.h"
#include "i18n/MessageCatalogue.h"
#include "supervision/DeviceTables.h"
#include "supervision/RecordedEvent.h"
#include "supervision/TestSummary.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

AlertCenter::AlertCenter(const QString &outboxFolder, const MessageCatalogue &messages,
                         const Clock &clock, const DeviceTables &tables, OperatorChannel &channel,
                         Timing timing, QObject *parent)
    : QObject(parent)
    , m_messages(messages)
    , m_clock(clock)
    , m_tables(tables)
    , m_channel(channel)
    , m_outbox(outboxFolder, timing.batchWindowMs)
    , m_diskContext(new QObject)
    , m_delivery(new SmtpDelivery(m_outbox, timing.delivery))
    , m_digest(clock, timing.digestCheckMs, this)
    , m_probe(timing.delivery.timeouts)
{
    // m_diskContext is a bare QObject used only as the target for invokeMethod, so that queued
    // lambdas run on the disk thread. The outbox itself stays a member of this object.
    m_diskThread.setObjectName(u"alert outbox"_s);
    m_deliveryThread.setObjectName(u"alert delivery"_s);
    m_diskContext->moveToThread(&m_diskThread);
    m_delivery->moveToThread(&m_deliveryThread);
    // m_delivery lives on the delivery thread, so these connections deliver on the window thread
    // through the event queue.
    connect(m_delivery, &SmtpDelivery::attempted, this, &AlertCenter::onAttempted);
    connect(m_delivery, &SmtpDelivery::overdue, this, &AlertCenter::onOverdue);
    connect(&m_probe, &SmtpProbe::answered, this,
            [this](SmtpTransfer::Outcome outcome, const QString &detail) {
                emit testAnswered(outcomeText(outcome, detail));
            });
    connect(&m_digest, &DigestSchedule::due, this, &AlertCenter::sendDigest);
    // The worker words its messages in the language in force.
    connect(&m_messages, &MessageCatalogue::textsChanged, this, &AlertCenter::pushSetup);
    m_diskThread.start();
    m_deliveryThread.start();
}

AlertCenter::~AlertCenter()
{
    // A transfer under way is cut short at once. The alerts handed on are written first; their
    // wake-ups still find the delivery worker, which then stops.
    stopDelivering();
    // Blocking: the context is deleted on its own thread only after the file lambdas queued before
    // it have run. The window thread waits for that before it quits the threads.
    QMetaObject::invokeMethod(
        m_diskContext, [context = m_diskContext] { delete context; }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        m_delivery, [delivery = m_delivery] { delete delivery; }, Qt::BlockingQueuedConnection);
    m_diskThread.quit();
    m_deliveryThread.quit();
    m_diskThread.wait();
    m_deliveryThread.wait();
}

void AlertCenter::stopDelivering()
{
    m_delivery->abort();
}

void AlertCenter::start()
{
    QMetaObject::invokeMethod(
        m_diskContext,
        [this] {
            // The wake-up is queued only after the load, so the worker never looks at an outbox
            // that is still being read.
            const QStringList damaged = m_outbox.load();
            QMetaObject::invokeMethod(
                m_delivery, [delivery = m_delivery] { delivery->wake(); }, Qt::QueuedConnection);
            for (const QString &name : damaged) {
                // Each damaged file is reported separately and not deduplicated. The report goes
                // back to this object's thread because report touches m_reporting and the channel.
                QMetaObject::invokeMethod(
                    this,
                    [this, name] {
                        report(m_messages.text(u"lblstrAlertOutboxFailed") + u": "_s + name);
                    },
                    Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
}

void AlertCenter::apply(const AlertSettings &settings, const std::optional<QString> &password,
                        const QString &site)
{
    m_settings = settings;
    m_password = password;
    m_site = site;
    // The digest runs only when alerts and the digest are both enabled.
    m_digest.configure(settings.enabled && settings.digest, settings.digestHour);
    pushSetup();
}

void AlertCenter::pushSetup()
{
    // With no password, no setup is queued at all. The setup copied into the lambda is by value,
    // so later changes here do not reach the worker.
    if (!m_password)
        return;
    const SmtpDelivery::Setup setup{m_settings, *m_password, AlertTexts::of(m_messages), m_site};
    QMetaObject::invokeMethod(
        m_delivery, [delivery = m_delivery, setup] { delivery->configure(setup); },
        Qt::QueuedConnection);
}

void AlertCenter::file(AlertKind kind, const QList<AlertItem> &items, const AlertTestFacts &facts)
{
    // When disabled, the alert is dropped, not kept for later.
    if (!m_settings.enabled)
        return;
    // The time is taken when the item is filed here, not when the disk worker gets to it.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QMetaObject::invokeMethod(
        m_diskContext,
        [this, kind, items, facts, now] {
            const QString reason = m_outbox.add(kind, items, facts, now);
            // From here, so that the delivery worker hears of the message after it is filed.
            QMetaObject::invokeMethod(
                m_delivery, [delivery = m_delivery] { delivery->wake(); }, Qt::QueuedConnection);
            if (reason.isEmpty())
                return;
            QMetaObject::invokeMethod(
                this,
                [this, reason] {
                    // Keyed on the reason text: the same reason again is not reported until
                    // another failure, or a delivered message, clears m_lastFailureKind.
                    reportOnce(reason,
                               m_messages.text(u"lblstrAlertOutboxFailed") + u": "_s + reason);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void AlertCenter::onEventRecorded(const RecordedEvent &entry)
{
    AlertKind kind;
    // Only codes 020 and 021 become alerts; every other Event log entry is ignored.
    if (entry.code == u"020"_s)
        kind = AlertKind::LowBattery;
    else if (entry.code == u"021"_s)
        kind = AlertKind::BatteryRestored;
    else
        return;
    file(kind, {{entry.device.left(AlertItem::kMaxName),
                 entry.phone.left(AlertItem::kMaxName),
                 {},
                 entry.time,
                 0}});
}

void AlertCenter::onTestConcluded(const TestSummary &summary)
{
    // A test with no failures sends nothing.
    if (summary.failures.isEmpty())
        return;
    QList<AlertItem> items;
    for (const TestSummary::Failure &f : summary.failures)
        items.append(
            {f.name.left(AlertItem::kMaxName), f.phone.left(AlertItem::kMaxName), {}, 0, 0});
    file(AlertKind::TestFailed, items,
         {summary.start, summary.end, summary.tested, summary.passed, summary.failed()});
}

void AlertCenter::onLinkLost(qint64 since, const QString &reason)
{
    file(AlertKind::LinkLost, {{{}, {}, reason.left(AlertItem::kMaxText), since, 0}});
}

void AlertCenter::onLinkBack(qint64 since, qint64 now)
{
    // The last field is the length of the loss: since=1000, now=4600 gives 3600.
    file(AlertKind::LinkBack, {{{}, {}, {}, now, now - since}});
}

void AlertCenter::onOperatorReported(const QString &message)
{
    // What this part reports itself would come back as an alert that cannot be sent either.
    if (m_reporting)
        return;
    // The flag catches only a report that calls back while m_channel.report is still running,
    // because report clears it as soon as that call returns.
    file(AlertKind::ConsoleError, {{{}, {}, message.left(AlertItem::kMaxText), m_clock.now(), 0}});
}

void AlertCenter::sendTest(const AlertSettings &settings, const std::optional<QString> &password)
{
    // Without a typed password, the one in force (the store's) is tried.
    m_probe.start({settings, password ? *password : m_password.value_or(QString()),
                   AlertTexts::of(m_messages), m_site});
}

void AlertCenter::sendDigest()
{
    // Communication problems first, then battery problems, each in Device table order.
    const Table &devices = m_tables.devices();
    QList<AlertItem> items;
    const struct
    {
        int column;
        QString heading;
        bool (*problem)(qint32);
    } lists[] = {
        {DeviceTables::kDeviceStatus, m_messages.text(u"lblstrComTroubleYes"),
         [](qint32 t) { return t > 0; }},
        {DeviceTables::kDeviceBattery, m_messages.text(u"lblstrBattTroubleYes"),
         [](qint32 t) { return t != 0; }},
    };
    for (const auto &list : lists) {
        // Row 0 is never read. A status value counts as a problem only when above zero, a battery
        // value whenever it is non-zero: -5 is a battery problem but not a status one.
        for (int row = 1; row < devices.rows(); ++row) {
            const qint32 time = devices.intAt(list.column, row);
            if (list.problem(time)) {
                items.append({devices.cell(DeviceTables::kDeviceName, row),
                              devices.cell(DeviceTables::kDevicePhone, row), list.heading, time,
                              0});
            }
        }
    }
    // The digest is filed even when no device has a problem, giving an empty list.
    file(AlertKind::Digest, items);
}

QString AlertCenter::outcomeText(SmtpTransfer::Outcome outcome, const QString &detail) const
{
    QStringView holder;
    switch (outcome) {
    case SmtpTransfer::Outcome::Accepted:
        holder = u"lblstrSmtpAccepted";
        break;
    case SmtpTransfer::Outcome::CannotConnect:
        holder = u"lblstrSmtpConnect";
        break;
    case SmtpTransfer::Outcome::Tls:
        holder = u"lblstrSmtpTls";
        break;
    case SmtpTransfer::Outcome::Authentication:
        holder = u"lblstrSmtpAuth";
        break;
    case SmtpTransfer::Outcome::Refused:
        holder = u"lblstrSmtpRecipient";
        break;
    case SmtpTransfer::Outcome::TimedOut:
        holder = u"lblstrSmtpTimeout";
        break;
    case SmtpTransfer::Outcome::BadReply:
        holder = u"lblstrSmtpBadReply";
        break;
    case SmtpTransfer::Outcome::BadSettings:
        holder = u"lblstrAlertBadSetting";
        break;
    case SmtpTransfer::Outcome::Failed:
        holder = u"lblstrSmtpFailed";
        break;
    }
    const QString words = m_messages.text(holder);
    // An empty detail leaves only the catalogue words; otherwise ": detail" is appended.
    return detail.isEmpty() ? words : words + u": "_s + detail;
}

void AlertCenter::onAttempted(const QString &id, SmtpTransfer::Outcome outcome,
                              const QString &detail)
{
    const bool accepted = outcome == SmtpTransfer::Outcome::Accepted;
    const QString text = outcomeText(outcome, detail);
    if (accepted) {
        // A delivery clears the memory of the last failure, so the next failure is reported even
        // if it is of the same kind.
        m_lastFailureKind.clear();
        emit delivered(id);
    } else {
        // The kind is the outcome's number, so two TimedOut failures in a row with different
        // details produce one report.
        reportOnce(QString::number(int(outcome)), text);
    }
}

void AlertCenter::onOverdue(const AlertEntry &entry)
{
    const QString text = m_messages.text(u"lblstrAlertOverdue") + u": "_s +
                         AlertComposer::subject(entry, AlertTexts::of(m_messages), m_site);
    // Overdue notices go through report, not reportOnce, so each one is heard.
    report(text);
    emit overdueNoted(text);
}

void AlertCenter::reportOnce(const QString &kind, const QString &text)
{
    // Outbox reasons and outcome numbers share this one memory, so a failure of the other sort in
    // between makes a repeat count as news.
    if (kind == m_lastFailureKind)
        return;
    m_lastFailureKind = kind;
    report(text);
}

void AlertCenter::report(const QString &text)
{
    m_reporting = true;
    m_channel.report(text);
    m_reporting = false;
}
