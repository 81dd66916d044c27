/*
 * Receives datagrams on a Unix socket bound at a given path and keeps each non-empty line as a
 * notice stamped with the milliseconds since the bind. bind() must succeed before anything is
 * recorded. After that, a socket notifier calls readAll() from the event loop, which appends to
 * the list that notices(), indexOf(), timesOf() and all() read and clear() empties.
 */
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <algorithm>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The service manager's side of NOTIFY_SOCKET: every notification with the time it came.
class NotifySocket
{
public:
    struct Notice
    {
        qint64 atMs;
        QByteArray text;
    };

    bool bind(const QString &path)
    {
        // Non-blocking, so readAll can drain every queued datagram and stop when recv finds none
        // left.
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // sun_path must keep room for its terminating zero, which the zeroed address supplies
        // after the copy, so a name as long as sun_path is refused.
        if (m_fd < 0 || name.size() >= qsizetype(sizeof(address.sun_path)))
            return false;
        std::copy(name.begin(), name.end(), address.sun_path);
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
            return false;
        // Arrival times are counted from a successful bind.
        m_clock.start();
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { readAll(); });
        return true;
    }

    ~NotifySocket()
    {
        // The notifier goes before the descriptor it watches.
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Each line of each datagram, in order of arrival.
    const QList<Notice> &notices() const { return m_notices; }
    void clear() { m_notices.clear(); }

    qsizetype indexOf(const QByteArray &line) const
    {
        for (qsizetype i = 0; i < m_notices.size(); ++i) {
            if (m_notices[i].text == line)
                return i;
        }
        return -1;
    }

    QList<qint64> timesOf(const QByteArray &line, qsizetype from = 0) const
    {
        QList<qint64> times;
        for (qsizetype i = from; i < m_notices.size(); ++i) {
            if (m_notices[i].text == line)
                times << m_notices[i].atMs;
        }
        return times;
    }

    QByteArray all() const
    {
        QByteArray text;
        // Each text is followed by "|", giving for example "READY=1|STOPPING=1|".
        for (const Notice &notice : m_notices)
            text += notice.text + '|';
        return text;
    }

    qint64 now() const { return m_clock.elapsed(); }

private:
    void readAll()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t size = ::recv(m_fd, buffer, sizeof(buffer), 0);
            if (size <= 0)
                return;
            const qint64 at = m_clock.elapsed();
            // Lines from one datagram share one arrival time: "READY=1\nSTATUS=up\n" gives two
            // notices and drops the empty piece after the last newline.
            for (const QByteArray &line : QByteArray(buffer, size).split('\n')) {
                if (!line.isEmpty())
                    m_notices.append({at, line});
            }
        }
    }

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QElapsedTimer m_clock;
    QList<Notice> m_notices;
};
