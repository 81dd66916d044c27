/*
 * Publishes the site to the broker through an MqttClient that start creates and stop ends. Event
 * log entries, both those the saved cursor shows as unsent at start and those recorded later, go
 * into an outbox and are sent within a window, each with a tag. The broker's acknowledgements
 * advance the outbox, and on each tick the acknowledged position is written to the cursor file by
 * a one-thread pool. Each connection number from connected() becomes m_session, which every send
 * carries, so messages for an ended connection are dropped. On each new connection, presence,
 * discovery, state and all devices are sent again.
 */
#include "mqtt/SitePublisher.h"

#include "common/OperatorChannel.h"
#include "common/UnixTime.h"
#include "mqtt/MqttMessages.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

SitePublisher::SitePublisher(const MqttSettings &settings, const QString &siteName,
                             std::function<QString()> password, EventLog &log,
                             const DeviceTables &devices, const MessageCatalogue &messages,
                             OperatorChannel &channel, QObject *parent)
    : SitePublisher(settings, siteName, std::move(password), log, devices, messages, channel,
                    Options(), parent)
{
}

SitePublisher::SitePublisher(const MqttSettings &settings, const QString &siteName,
                             std::function<QString()> password, EventLog &log,
                             const DeviceTables &devices, const MessageCatalogue &messages,
                             OperatorChannel &channel, const Options &options, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_topics(settings.prefix, settings.siteLevel(siteName))
    , m_discovery(m_topics.prefix(), m_topics.site())
    , m_password(std::move(password))
    , m_log(log)
    , m_devices(devices)
    , m_messages(messages)
    , m_channel(channel)
    , m_options(options)
    , m_broker(settings.host.trimmed() + u':' + QString::number(settings.port))
    // The log holds no more entries than this; neither need the entries waiting for the broker.
    , m_outbox(EventLog::kMaxRows - 1, options.window)
{
    // One writer thread runs cursor writes in the order they were started, so an older position
    // cannot land after a newer one.
    m_cursorWriter.setMaxThreadCount(1);
    m_tick.setInterval(m_options.tickMs);
    connect(&m_tick, &QTimer::timeout, this, &SitePublisher::tick);
    connect(&m_log, &EventLog::entryRecorded, this, &SitePublisher::record);
}

SitePublisher::~SitePublisher()
{
    // Lets a pending write finish, so the last started position reaches the disk before the object
    // goes.
    m_cursorWriter.waitForDone();
}

QString SitePublisher::cursorPath() const
{
    // The cursor file sits in the Event log's directory, under kCursorName.
    return QFileInfo(m_log.filePath()).dir().filePath(kCursorName.toString());
}

SitePayloads::Event SitePublisher::payloadOf(const RecordedEvent &entry)
{
    return {UnixTime::tableFormat(entry.time), entry.code, entry.text, entry.device, entry.phone};
}

void SitePublisher::start()
{
    // Once a client exists, including after stop, a further start does nothing.
    if (m_client)
        return;
    // The snapshot taken here is the baseline later changes are measured against; nothing is sent,
    // as there is no session yet.
    m_snapshot.update(m_devices.devices(), m_marks);
    m_snapshotRevision = m_devices.devices().revision();

    const Table &table = m_log.table();
    m_savedCursor = EventCursor::read(cursorPath());
    // Every row from the first one the cursor marks as unsent is queued; a row whose stored event
    // cannot be read is skipped.
    for (int row = EventCursor::firstUnsent(table, m_savedCursor, EventLog::kTrimRows);
         row < table.rows(); ++row) {
        std::optional<RecordedEvent> entry = m_log.storedEvent(row);
        if (!entry)
            continue;
        // The phone is taken from the device table as it is now, looked up by device name.
        entry->phone = m_devices.deviceNamed(entry->device).phone;
        m_outbox.append(row, payloadOf(*entry));
    }
    // Without a cursor, publishing starts here: keep that, so a restart before the first
    // acknowledgement does not take the whole log for unsent.
    if (!m_savedCursor) {
        const int last = table.rows() - 1;
        m_savedCursor = EventCursor::Position{last, EventCursor::rowCells(table, last)};
        writeCursor(*m_savedCursor);
    }

    // The password is asked for only here, once; a null function gives an empty password.
    MqttConnection connection = m_settings.connection(m_password ? m_password() : QString());
    // The last will is "online" false on the online topic, which the broker publishes if the
    // connection ends uncleanly.
    connection.willTopic = m_topics.online();
    connection.willPayload = SitePayloads::online(false);
    m_client = new MqttClient(connection, m_options.timing, this);
    connect(m_client, &MqttClient::connected, this, &SitePublisher::onConnected);
    connect(m_client, &MqttClient::connectionEnded, this, &SitePublisher::onEnded);
    connect(m_client, &MqttClient::attemptFailed, this, &SitePublisher::report);
    connect(m_client, &MqttClient::delivered, this, &SitePublisher::onDelivered);
    m_client->start();
    m_tick.start();
}

void SitePublisher::stop()
{
    if (!m_client)
        return;
    m_tick.stop();
    m_client->stop({{m_topics.online(), SitePayloads::online(false), true}}, m_options.farewellMs);
    // With session 0, sendEvents sends nothing more and late acknowledgements for the old
    // connection are ignored.
    m_session = 0;
    // The acknowledged position is saved and the write waited for, so the cursor is on disk before
    // the program ends.
    saveCursor();
    m_cursorWriter.waitForDone();
}

void SitePublisher::setState(const SiteState &state)
{
    m_state = state;
}

void SitePublisher::record(const RecordedEvent &entry)
{
    if (!m_client)
        return;
    // Changed rows go out with the tick, not with every SMS that marks a row.
    m_outbox.append(entry.logRow, payloadOf(entry));
    // Sent at once if the window has room; while disconnected, sendEvents returns and the entry
    // waits in the outbox.
    sendEvents();
}

void SitePublisher::send(const QByteArray &topic, const QByteArray &payload, bool retain,
                         quint64 tag)
{
    m_client->publish(m_session, {topic, payload, retain, tag});
}

void SitePublisher::sendEvents()
{
    if (m_session == 0)
        return;
    // The progress timer restarts only when nothing was in flight, so a steady stream of new sends
    // cannot hide a stall. With 100 entries in flight and none acknowledged for slowAfterMs, the
    // next tick reports Slow.
    const bool idle = m_outbox.inFlight() == 0;
    const QList<EventOutbox::Entry> due = m_outbox.takeDue();
    if (idle && !due.isEmpty())
        m_sinceProgress.start();
    for (const EventOutbox::Entry &entry : due)
        send(m_topics.event(), SitePayloads::event(entry.event), false, entry.tag);
}

void SitePublisher::onConnected(quint64 session)
{
    m_session = session;
    // Clearing m_reported lets a fault that recurs on this connection be told again.
    m_reported = MqttFault::None;
    send(m_topics.online(), SitePayloads::online(true), true);
    if (m_settings.homeAssistant) {
        for (const DiscoveryPayloads::Message &m : m_discovery.siteSensors())
            send(m.topic, m.payload, true);
    }
    // Forgets the last published state, so the state is sent on the new connection even if
    // unchanged.
    m_publishedState.reset();
    publishState();
    // Every device is sent, not only those that changed since the last snapshot.
    publishDevices(true);
    sendEvents();
    emit connectedChanged(true);
}

void SitePublisher::onEnded(quint64 session, MqttFault fault)
{
    // The end of a connection other than the current one is ignored.
    if (session != m_session)
        return;
    m_session = 0;
    // The outbox is told to resend, because the client drops messages queued for an ended session.
    m_outbox.resend();
    report(fault);
    emit connectedChanged(false);
}

void SitePublisher::onDelivered(quint64 session, quint64 tag)
{
    // Only an acknowledgement that the outbox accepts for the current session restarts the slow
    // timer and refills the window.
    if (session != m_session || !m_outbox.acknowledge(tag))
        return;
    m_sinceProgress.start();
    sendEvents();
}

void SitePublisher::setFaultMarks(const FaultMarks &marks)
{
    // Equal marks change nothing; a change is published with the next tick, not at once.
    if (marks == m_marks)
        return;
    m_marks = marks;
    m_marksChanged = true;
}

void SitePublisher::publishState()
{
    const int devices = int(m_snapshot.order().size());
    // Sent only when the state or the device count differs from what was last published; a change
    // in the count alone republishes.
    if (m_session == 0 || (m_publishedState == m_state && m_publishedDevices == devices))
        return;
    send(m_topics.state(), SitePayloads::state(m_state, devices), true);
    m_publishedState = m_state;
    m_publishedDevices = devices;
}

void SitePublisher::publishDevices(bool all)
{
    // The snapshot and revision advance even without a session, so offline changes are not
    // reported later as changes; a reconnect sends every device anyway.
    const DeviceSnapshot::Changes changes = m_snapshot.update(m_devices.devices(), m_marks);
    m_snapshotRevision = m_devices.devices().revision();
    m_marksChanged = false;
    if (m_session == 0)
        return;
    const QList<QString> &changed = all ? m_snapshot.order() : changes.changed;
    for (const QString &phone : changed) {
        const DeviceSnapshot::Device &device = m_snapshot.devices()[phone];
        send(m_topics.device(phone), device.payload, true);
        if (m_settings.homeAssistant) {
            for (const DiscoveryPayloads::Message &m :
                 m_discovery.deviceSensors(device.name, phone))
                send(m.topic, m.payload, true);
        }
    }
    for (const QString &phone : changes.removed) {
        // An empty retained payload clears the broker's retained message for the removed device.
        send(m_topics.device(phone), {}, true);
        if (m_settings.homeAssistant) {
            for (const DiscoveryPayloads::Message &m : m_discovery.removeDevice(phone))
                send(m.topic, m.payload, true);
        }
    }
}

void SitePublisher::tick()
{
    // Devices are compared by table revision and the marks flag, so an unchanged table costs no
    // snapshot update.
    if (m_marksChanged || m_snapshotRevision != m_devices.devices().revision())
        publishDevices(false);
    publishState();
    // Slow is reported only while connected, with entries in flight and no acknowledgement for
    // slowAfterMs; report() tells it once until another fault or a new connection.
    if (m_session != 0 && m_outbox.inFlight() > 0 &&
        m_sinceProgress.hasExpired(m_options.slowAfterMs))
        report(MqttFault::Slow);
    saveCursor();
}

void SitePublisher::report(MqttFault fault)
{
    // None is never told, and a fault equal to the last one told is not repeated.
    if (fault == MqttFault::None || fault == m_reported)
        return;
    m_reported = fault;
    m_channel.report(MqttMessages::fault(m_messages, fault, m_broker));
}

void SitePublisher::saveCursor()
{
    const std::optional<EventCursor::Position> &acknowledged = m_outbox.acknowledged();
    // Nothing is written before the first acknowledgement, or when the position has not moved
    // since the last write.
    if (!acknowledged || acknowledged == m_savedCursor)
        return;
    m_savedCursor = acknowledged;
    writeCursor(*acknowledged);
}

void SitePublisher::writeCursor(const EventCursor::Position &position)
{
    // A cursor the disk refuses only means entries are sent again after a restart.
    m_cursorWriter.start([path = cursorPath(), position] { EventCursor::write(path, position); });
}
