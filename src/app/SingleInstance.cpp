/*
 * Lets one copy per user take hand-overs on a named local socket, and lets later copies send
 * theirs. A later copy calls handOver, which writes a fixed marker line and then its arguments
 * joined by NUL characters, and then closes. The running copy, after listen, gathers each
 * connection's bytes in accept. It raises activationRequested only when the closed message starts
 * with the marker and stayed within its size bound and time limit.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>

using namespace Qt::StringLiterals;
#endif

namespace {
const QByteArray kMagic = QByteArrayLiteral("varnel-handover/1\n");
}

SingleInstance::SingleInstance(QString serverName, int handOverTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_name(std::move(serverName))
    , m_handOverTimeoutMs(handOverTimeoutMs)
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

QString SingleInstance::defaultServerName()
{
#ifdef Q_OS_UNIX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Only an existing directory is used; otherwise the name carries the user id, and Qt places it
    // in the temporary folder.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(u"varnel.socket"_s);
    return u"varnel-%1"_s.arg(getuid());
#else
    return u"varnel-%1"_s.arg(qEnvironmentVariable("USERNAME"));
#endif
}

bool SingleInstance::handOver(const QStringList &arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    const QByteArray message =
        kMagic + arguments.join(QChar(u'\0')).toUtf8().left(kMaxHandOverBytes - kMagic.size());
    socket.write(message);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

bool SingleInstance::listen(bool replaceLeftover)
{
    // QLocalServer puts its socket in place of whatever has the name, a live copy's socket too;
    // so whatever is there is looked at first.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(kConnectTimeoutMs)) {
        probe.abort();
        return false;
    }
    // A relative name lives in the temporary folder, which is where the existence check has to
    // look for it.
    const QString path =
        QDir::isAbsolutePath(m_name) ? m_name : QDir(QDir::tempPath()).filePath(m_name);
    if (QFileInfo::exists(path)) {
        if (!replaceLeftover)
            return false;
        // Nobody answers: a leftover of a copy that did not end cleanly.
        QLocalServer::removeServer(m_name);
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(m_name);
}

void SingleInstance::accept()
{
    struct HandOver
    {
        QByteArray data;
        bool refused = false;
    };
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        auto handOver = std::make_shared<HandOver>();
        auto refuse = [socket, handOver] {
            handOver->refused = true;
            socket->abort();
        };
        auto take = [socket, handOver, refuse] {
            if (handOver->refused)
                return;
            // Reading at most one byte past the bound is enough to tell an oversized message from
            // one that exactly fits.
            handOver->data.append(socket->read(kMaxHandOverBytes + 1 - handOver->data.size()));
            if (handOver->data.size() > kMaxHandOverBytes)
                refuse();
        };
        socket->setReadBufferSize(kMaxHandOverBytes);
        connect(socket, &QLocalSocket::readyRead, socket, take);
        // The message is complete when the other copy closes its end.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, handOver, take] {
            take();
            if (!handOver->refused && handOver->data.startsWith(kMagic))
                emit activationRequested();
            socket->deleteLater();
        });
        // After the time limit the connection is dropped; with the socket as context, the timer is
        // cancelled once the socket is deleted.
        QTimer::singleShot(m_handOverTimeoutMs, socket, refuse);
    }
}
