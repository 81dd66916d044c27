#pragma once

#include "mqtt/DeviceSnapshot.h"
#include "mqtt/DiscoveryPayloads.h"
#include "mqtt/EventCursor.h"
#include "mqtt/EventOutbox.h"
#include "mqtt/MqttClient.h"
#include "mqtt/MqttSettings.h"
#include "mqtt/SiteState.h"
#include "mqtt/SiteTopics.h"
#include "supervision/RecordedEvent.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <optional>

class DeviceTables;
class EventLog;
class MessageCatalogue;
class OperatorChannel;

// The console's side of the broker, read-only: it publishes the site's presence, its state,
// every Event log entry in order and each device's state, and subscribes to nothing. Entries
// recorded while the broker is away, or while the console was stopped, follow when it is back:
// a cursor beside the Event log names the last entry the broker acknowledged.
//
// Everything runs on the thread that owns it except the network (MqttClient's thread) and the
// cursor's writes (a worker): recording an entry costs a payload and a queue append.
class SitePublisher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SitePublisher)

public:
    static constexpr QStringView kCursorName = u"Log.mqtt";

    struct Options
    {
        int tickMs = 1000;       // state, device changes and the cursor, at most this often
        int window = 100;        // events sent and not yet acknowledged
        int slowAfterMs = 10000; // no acknowledgement for this long: the broker is slow
        int farewellMs = 2000;   // at the end, for "online" false to be acknowledged
        MqttClient::Timing timing;
    };

    // siteName: the console's site name, the topic's site when [Mqtt] gives none. password is
    // asked once, when publishing starts.
    SitePublisher(const MqttSettings &settings, const QString &siteName,
                  std::function<QString()> password, EventLog &log, const DeviceTables &devices,
                  const MessageCatalogue &messages, OperatorChannel &channel,
                  const Options &options, QObject *parent = nullptr);
    SitePublisher(const MqttSettings &settings, const QString &siteName,
                  std::function<QString()> password, EventLog &log, const DeviceTables &devices,
                  const MessageCatalogue &messages, OperatorChannel &channel,
                  QObject *parent = nullptr);
    ~SitePublisher() override;

    // Once the Event log is loaded: queues what the cursor says the broker has not had and
    // starts connecting.
    void start();
    // The site's state as the console sees it now; published when it differs.
    void setState(const SiteState &state);
    // The follow-up state of each device's unclosed fault; devices whose mark changed are
    // published again with the next tick.
    void setFaultMarks(const FaultMarks &marks);
    // The end of the program: "online" false, the cursor saved. Waits at most the farewell
    // time for the broker.
    void stop();

    const SiteTopics &topics() const { return m_topics; }
    QString cursorPath() const;
    qsizetype waitingEvents() const { return m_outbox.size(); }

signals:
    void connectedChanged(bool connected);

private:
    void record(const RecordedEvent &entry);
    void onConnected(quint64 session);
    void onEnded(quint64 session, MqttFault fault);
    void onDelivered(quint64 session, quint64 tag);
    void tick();
    void sendEvents();
    void publishState();
    void publishDevices(bool all);
    void send(const QByteArray &topic, const QByteArray &payload, bool retain, quint64 tag = 0);
    void report(MqttFault fault);
    void saveCursor();
    void writeCursor(const EventCursor::Position &position);
    static SitePayloads::Event payloadOf(const RecordedEvent &entry);

    MqttSettings m_settings;
    SiteTopics m_topics;
    DiscoveryPayloads m_discovery;
    std::function<QString()> m_password;
    EventLog &m_log;
    const DeviceTables &m_devices;
    const MessageCatalogue &m_messages;
    OperatorChannel &m_channel;
    Options m_options;
    QString m_broker; // host:port, for the operator

    EventOutbox m_outbox;
    DeviceSnapshot m_snapshot;
    quint64 m_snapshotRevision = 0;
    FaultMarks m_marks;
    bool m_marksChanged = false;
    bool m_snapshotTaken = false;
    SiteState m_state;
    std::optional<SiteState> m_publishedState;
    int m_publishedDevices = 0;
    std::optional<EventCursor::Position> m_savedCursor;

    MqttClient *m_client = nullptr;
    quint64 m_session = 0; // the connection in hand; 0 while there is none
    MqttFault m_reported = MqttFault::None;
    QElapsedTimer m_sinceProgress;
    QTimer m_tick;
    // Last member, so it is destroyed first: it waits for a cursor write under way.
    QThreadPool m_cursorWriter;
};
