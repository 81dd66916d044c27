#include "app/ProgramLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

ProgramLock::ProgramLock(QString path)
    : m_path(std::move(path))
{
}

ProgramLock::~ProgramLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ProgramLock::Result ProgramLock::tryLock()
{
    if (m_fd < 0) {
        // Read-only is enough for a lock, and lets a copy of another user find it taken. Not
        // inherited, so a child process never keeps the folder locked after this copy ends.
        const QByteArray name = QFile::encodeName(m_path);
        do
            m_fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return Result::Unavailable;
        }
    }
    int locked = 0;
    do
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0)
        return Result::Held;
    if (errno == EWOULDBLOCK)
        return Result::HeldByAnother;
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return Result::Unavailable;
}
