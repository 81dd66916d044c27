#pragma once

#include "alerts/AlertSettings.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <set>

// One message handed to a mail server through libcurl, blocking its (worker) thread until the
// server accepted it, refused it or a time-out ran out. Every step is timed: the connection,
// each answer of the server and the flow of bytes.
namespace SmtpTransfer {

struct Timeouts
{
    int connectMs = 20000;
    int answerMs = 60000;  // each reply of the server
    int stalledMs = 60000; // no byte moving either way
    int wholeMs = 300000;  // the whole transfer
};

enum class Outcome {
    Accepted,
    CannotConnect,
    Tls,
    Authentication,
    Refused, // a recipient or the sender
    TimedOut,
    BadReply,
    Failed,
    BadSettings, // a malformed address or host: nothing was sent
};

struct Result
{
    Outcome outcome = Outcome::Failed;
    // The server's last answer ("250 2.0.0 Ok: queued"), or libcurl's words when the server
    // gave none; plain text, bounded, without the password.
    QString detail;
};

struct Message
{
    QString from;
    QStringList to;
    QByteArray data;
};

constexpr qsizetype kMaxDetail = 300;

// Cuts a transfer short from another thread. libcurl looks at the flag only between its steps,
// never while it waits for the server's answer (after the data, say), so the transfer's sockets
// are shut down as well: the wait ends at once.
class Cancel final
{
public:
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }

    // The transfer's own sockets, from their opening to their closing.
    void opened(int fd);
    void closing(int fd);

private:
    std::atomic_bool m_cancelled = false;
    std::mutex m_mutex;
    std::set<int> m_sockets;
};

Result send(const AlertSettings &settings, const QString &password, const Message &message,
            const Timeouts &timeouts, Cancel &cancel);

} // namespace SmtpTransfer
