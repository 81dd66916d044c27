/*
 * Runs one MQTT connection with libmosquitto on a std::thread that shares a Shared block with the
 * Qt-side MqttClient. The thread's run loop calls connectOnce, which creates a fresh mosquitto
 * handle, connects, and pumps it in 50 ms slices, publishing queued messages marked for the
 * current session. Between attempts it waits with a doubling delay. Results reach the client's
 * thread as queued signal emissions through tell, which stops once the destructor clears listener.
 * stop sets stopping, hands over farewell messages and waits for finished, then joins or detaches
 * the thread.
 */
#include "mqtt/MqttClient.h"

#include <QFile>
#include <QHash>
#include <QMetaObject>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long one turn of the loop waits for the socket before it looks at the queue again.
constexpr int kLoopSliceMs = 50;
// How long the thread is given to end when the client goes without a farewell.
constexpr milliseconds kEndWait{2000};

void initLibrary()
{
    static std::once_flag once;
    // call_once lets start and tryConnection both initialise the library, from any thread, exactly
    // once.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

bool loginRefusal(int reason)
{
    // MQTT 3.1.1: bad user name or password, not authorised; MQTT 5: the same two reasons.
    return reason == 4 || reason == 5 || reason == 134 || reason == 135;
}

// A failure before the broker answered the connection.
MqttFault attemptFault(int rc)
{
    // Maps errors raised before the broker answers. A TLS error becomes TlsRefused; a system
    // error, name lookup failure or missing connection becomes Unreachable; anything else becomes
    // Refused.
    switch (rc) {
    case MOSQ_ERR_TLS:
        return MqttFault::TlsRefused;
    case MOSQ_ERR_ERRNO:
    case MOSQ_ERR_EAI:
    case MOSQ_ERR_NO_CONN:
        return MqttFault::Unreachable;
    default:
        return MqttFault::Refused;
    }
}

} // namespace

struct MqttClient::Shared
{
    MqttConnection connection;
    Timing timing;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<quint64, Message>> outbox;
    // stopping, farewell, stopDeadline, farewellAcked and finished are shared with stop() and read
    // or written only under mutex.
    bool stopping = false;
    QList<Message> farewell;
    Clock::time_point stopDeadline;
    bool farewellAcked = false;
    bool finished = false;
    // Only to see whether the broker accepts the connection: it ends once it has.
    bool tryOnly = false;

    // Whom the thread tells; null once the client is gone.
    MqttClient *listener = nullptr;

    // State of the connection in hand, used by the network thread alone.
    struct mosquitto *mosq = nullptr;
    // Incremented for each attempt. Messages marked with another session are dropped, so a message
    // queued for session 3 is not sent once session 4 is connected.
    quint64 session = 0;
    int connack = -1; // the broker's answer; -1 until it came
    // tags maps a libmosquitto message id to the caller's tag for the delivered signal;
    // farewellMids holds the ids of farewell messages not yet acknowledged.
    QHash<int, quint64> tags;
    std::set<int> farewellMids;

    // Runs call(client) on the client's thread; a client deleted before then drops it.
    template <typename F> void tell(F call)
    {
        // The lock keeps the destructor from clearing listener between this check and the post.
        std::lock_guard lock(mutex);
        if (!listener)
            return;
        MqttClient *client = listener;
        QMetaObject::invokeMethod(
            client, [client, call] { call(client); }, Qt::QueuedConnection);
    }

    bool isStopping()
    {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void run();
    // One connection from its first packet to its end; the fault that ended it, and whether
    // the broker had accepted it.
    MqttFault connectOnce(bool &accepted);
    bool configure();
    void sendQueued();
    // Returns true once the farewell is done and the connection closed.
    bool farewellStep();
};

void MqttClient::Shared::run()
{
    // The retry delay doubles and is capped. Example: firstRetryMs 1000 and maxRetryMs 30000 give
    // waits of 1000, 2000, 4000 and so on up to 30000. An accepted connection resets the next wait
    // to firstRetryMs.
    int delay = timing.firstRetryMs;
    while (!isStopping()) {
        ++session;
        bool accepted = false;
        const MqttFault fault = connectOnce(accepted);
        if (isStopping())
            break;
        const quint64 ended = session;
        if (accepted) {
            tell(
                [ended, fault](MqttClient *client) { emit client->connectionEnded(ended, fault); });
            delay = timing.firstRetryMs;
        } else {
            tell([fault](MqttClient *client) { emit client->attemptFailed(fault); });
        }
        std::unique_lock lock(mutex);
        // stop() notifies wake, so a pending retry wait ends at once.
        wake.wait_for(lock, milliseconds(delay), [this] { return stopping; });
        delay = std::min(delay * 2, timing.maxRetryMs);
    }
    std::lock_guard lock(mutex);
    // Set under the lock and notified, so stop's wait_for sees it.
    finished = true;
    wake.notify_all();
}

bool MqttClient::Shared::configure()
{
    const QByteArray clientId = connection.clientId.toUtf8();
    // An empty client id passes null so the library chooses one. `this` is the userdata the
    // callbacks below cast back.
    mosq = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(), true, this);
    if (!mosq)
        return false;
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION,
                         connection.protocolV5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
    if (!connection.user.isEmpty()) {
        mosquitto_username_pw_set(mosq, connection.user.toUtf8().constData(),
                                  connection.password.toUtf8().constData());
    }
    if (connection.tls) {
        if (connection.caFile.isEmpty()) {
            // Without a CA file, the operating system's certificates are used.
            mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else if (mosquitto_tls_set(mosq, QFile::encodeName(connection.caFile).constData(),
                                     nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS) {
            // mosq stays allocated on this path; connectOnce destroys it in every case.
            return false;
        }
    }
    if (!connection.willTopic.isEmpty()) {
        // The will is published at QoS 1 and retained.
        mosquitto_will_set(mosq, connection.willTopic.constData(),
                           int(connection.willPayload.size()), connection.willPayload.constData(),
                           1, true);
    }
    // Callbacks run inside mosquitto_loop on this thread, which is why connack, tags and
    // farewellMids need no lock.
    mosquitto_connect_callback_set(mosq, [](struct mosquitto *, void *self, int reason) {
        static_cast<Shared *>(self)->connack = reason;
    });
    mosquitto_publish_callback_set(mosq, [](struct mosquitto *, void *data, int mid) {
        auto *self = static_cast<Shared *>(data);
        self->farewellMids.erase(mid);
        // take returns 0 for an untagged or farewell message, which produces no signal.
        const quint64 tag = self->tags.take(mid);
        if (tag == 0)
            return;
        const quint64 current = self->session;
        self->tell([current, tag](MqttClient *client) { emit client->delivered(current, tag); });
    });
    return true;
}

void MqttClient::Shared::sendQueued()
{
    std::deque<std::pair<quint64, Message>> queued;
    {
        std::lock_guard lock(mutex);
        // Swapped out under the lock so publishing never holds the mutex that publish() needs.
        queued.swap(outbox);
    }
    for (const auto &[forSession, message] : queued) {
        if (forSession != session)
            continue;
        int mid = 0;
        const int rc =
            mosquitto_publish(mosq, &mid, message.topic.constData(), int(message.payload.size()),
                              message.payload.constData(), 1, message.retain);
        // A publish the library refuses gets no tag, so the caller never receives delivered for
        // it.
        if (rc == MOSQ_ERR_SUCCESS && message.tag != 0)
            tags.insert(mid, message.tag);
    }
}

bool MqttClient::Shared::farewellStep()
{
    QList<Message> last;
    Clock::time_point deadline;
    {
        std::lock_guard lock(mutex);
        // Swapping empties farewell, so later steps only wait for acknowledgements and do not
        // publish again.
        last.swap(farewell);
        deadline = stopDeadline;
    }
    for (const Message &message : std::as_const(last)) {
        int mid = 0;
        if (mosquitto_publish(mosq, &mid, message.topic.constData(), int(message.payload.size()),
                              message.payload.constData(), 1, message.retain) == MOSQ_ERR_SUCCESS)
            farewellMids.insert(mid);
    }
    // Keeps looping until every farewell message is acknowledged or the deadline passes.
    if (!farewellMids.empty() && Clock::now() < deadline)
        return false;
    {
        std::lock_guard lock(mutex);
        // True only when every farewell acknowledgement arrived before the deadline.
        farewellAcked = farewellMids.empty();
    }
    mosquitto_disconnect(mosq);
    // Lets the disconnect packet out.
    mosquitto_loop(mosq, kLoopSliceMs, 1);
    return true;
}

MqttFault MqttClient::Shared::connectOnce(bool &accepted)
{
    // Per-connection state is reset because the same Shared serves every attempt.
    connack = -1;
    tags.clear();
    farewellMids.clear();
    MqttFault fault = MqttFault::Refused;
    if (configure()) {
        const int rc = mosquitto_connect_async(mosq, connection.host.toUtf8().constData(),
                                               connection.port, connection.keepAlive);
        fault = rc == MOSQ_ERR_SUCCESS ? MqttFault::None : attemptFault(rc);
    } else {
        // When TLS is on, a configure failure is attributed to TLS.
        fault = connection.tls ? MqttFault::TlsRefused : MqttFault::Refused;
    }
    // The deadline only matters until the broker accepts.
    const Clock::time_point answerDue = Clock::now() + milliseconds(timing.connectTimeoutMs);
    while (fault == MqttFault::None) {
        // A connack of 0 means accepted. In try-only mode the connection is closed and None is
        // returned.
        if (connack == 0 && !accepted) {
            accepted = true;
            if (tryOnly) {
                mosquitto_disconnect(mosq);
                break;
            }
            const quint64 made = session;
            tell([made](MqttClient *client) { emit client->connected(made); });
        }
        if (accepted) {
            // Once accepted, each slice publishes the queue; when stopping, it advances the
            // farewell until farewellStep reports it done.
            sendQueued();
            if (isStopping() && farewellStep())
                break;
        } else if (isStopping()) {
            // Stopping before acceptance ends without a farewell.
            break;
        } else if (Clock::now() > answerDue) {
            fault = MqttFault::Unreachable;
            break;
        }
        const int rc = mosquitto_loop(mosq, kLoopSliceMs, 1);
        if (rc == MOSQ_ERR_SUCCESS)
            continue;
        // A nonzero connack means the broker refused the connection. After acceptance a keepalive
        // timeout is Slow and any other error is Closed; before any answer, the error is mapped as
        // a connect failure.
        if (connack > 0)
            fault = loginRefusal(connack) ? MqttFault::LoginRefused : MqttFault::Refused;
        else if (accepted)
            fault = rc == MOSQ_ERR_KEEPALIVE ? MqttFault::Slow : MqttFault::Closed;
        else
            fault = attemptFault(rc);
    }
    // Each attempt destroys its handle; configure makes a new one for the next attempt.
    if (mosq) {
        mosquitto_destroy(mosq);
        mosq = nullptr;
    }
    return fault;
}

MqttClient::MqttClient(const MqttConnection &connection, QObject *parent)
    : MqttClient(connection, Timing(), parent)
{
}

MqttClient::MqttClient(const MqttConnection &connection, const Timing &timing, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->connection = connection;
    m_shared->timing = timing;
    // Lets tell deliver signals to this object.
    m_shared->listener = this;
}

MqttClient::~MqttClient()
{
    {
        // Cleared first so nothing more is queued to an object being destroyed. The zero timeout
        // then waits only kEndWait.
        std::lock_guard lock(m_shared->mutex);
        m_shared->listener = nullptr;
    }
    if (m_thread.joinable())
        stop({}, 0);
}

void MqttClient::start()
{
    // A second start is ignored. The thread holds its own shared_ptr, so Shared outlives the
    // client if the thread is detached.
    if (m_thread.joinable())
        return;
    initLibrary();
    m_thread = std::thread([shared = m_shared] { shared->run(); });
}

void MqttClient::publish(quint64 session, const Message &message)
{
    std::lock_guard lock(m_shared->mutex);
    // Only queues the message. It is sent in the thread's next slice, and only if session is still
    // current.
    m_shared->outbox.emplace_back(session, message);
}

MqttFault MqttClient::tryConnection(const MqttConnection &connection, int timeoutMs)
{
    initLibrary();
    // Runs on the caller's thread and blocks until an answer or timeoutMs. listener is null, so
    // tell emits nothing.
    Shared shared;
    shared.connection = connection;
    shared.timing.connectTimeoutMs = timeoutMs;
    shared.tryOnly = true;
    bool accepted = false;
    return shared.connectOnce(accepted);
}

bool MqttClient::stop(const QList<Message> &farewell, int timeoutMs)
{
    if (!m_thread.joinable())
        return false;
    std::unique_lock lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->farewell = farewell;
    m_shared->stopDeadline = Clock::now() + milliseconds(timeoutMs);
    m_shared->wake.notify_all();
    // A thread still resolving the host name is left to end by itself.
    const bool ended = m_shared->wake.wait_for(lock, milliseconds(timeoutMs) + kEndWait,
                                               [this] { return m_shared->finished; });
    const bool acked = m_shared->farewellAcked;
    lock.unlock();
    // A detached thread keeps Shared alive through its captured pointer.
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
    // False when no thread was running, or when not every farewell message was acknowledged.
    return acked;
}
