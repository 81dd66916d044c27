/*
 * Opens a POSIX pseudo-terminal and keeps both ends open. The slave is put in raw mode at 115200
 * baud and the master is non-blocking, so reads and writes on the master never stall the event
 * loop. On any setup failure, the constructor records a message in m_error and closes what it had
 * opened, leaving isValid() false. close() can be called repeatedly: it resets both descriptors to
 * -1, and removes the symbolic link only if it still points at this terminal's slave.
 */
#include "PseudoTerminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
QString lastError(const char *what)
{
    // Reads errno when called, so it must come straight after the failing call.
    return QString::fromLatin1(what) + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

PseudoTerminal::PseudoTerminal()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        m_error = lastError("posix_openpt");
        return;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        m_error = lastError("grantpt");
        close();
        return;
    }
    m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
    // O_NOCTTY keeps this process from taking the slave as its controlling terminal.
    m_slave = ::open(QFile::encodeName(m_slavePath).constData(), O_RDWR | O_NOCTTY);
    termios tio;
    if (m_slave < 0 || ::tcgetattr(m_slave, &tio) != 0) {
        m_error = lastError("open slave");
        close();
        return;
    }
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::link(const QString &path)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    // Only a symbolic link is replaced; a regular file at that path stays, and the link below then
    // fails.
    if (info.isSymLink())
        QFile::remove(path);
    if (!QFile::link(m_slavePath, path)) {
        m_error = u"cannot link "_s + path;
        return false;
    }
    m_linkPath = path;
    return true;
}

bool PseudoTerminal::write(QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0 && m_master >= 0) {
        const ssize_t n = ::write(m_master, data, static_cast<size_t>(left));
        if (n > 0) {
            data += n;
            left -= n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{m_master, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            return false;
        }
    }
    return left == 0;
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray out;
    char buffer[4096];
    while (m_master >= 0) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        // Ends on EAGAIN, on error, or on end-of-file; the caller treats an empty result as a lost
        // line.
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

void PseudoTerminal::close()
{
    if (!m_linkPath.isEmpty()) {
        // A later simulator may have taken the link over: that one's link stays.
        if (QFile::symLinkTarget(m_linkPath) == m_slavePath)
            QFile::remove(m_linkPath);
        m_linkPath.clear();
    }
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}
