#include "app/ProgramLock.h"

#include <QFile>
#include <QFileInfo>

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
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

namespace {

int lockNow(int fd)
{
    int locked = 0;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    return locked;
}

} // namespace

ProgramLock::Result ProgramLock::tryLock()
{
    if (m_folderFd < 0) {
        const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
        do
            m_folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (m_folderFd < 0 && errno == EINTR);
        if (m_folderFd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return Result::Unavailable;
        }
    }
    // A file system that takes no lock on a folder leaves the file's lock alone in charge.
    if (lockNow(m_folderFd) != 0 && errno == EWOULDBLOCK)
        return Result::HeldByAnother;
    if (m_fd < 0) {
        // Read-only is enough for a lock, and lets a copy of another user find it taken. Not
        // inherited, so a child process never keeps the folder locked after this copy ends.
        const QByteArray name = QFile::encodeName(m_path);
        do
            m_fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            ::flock(m_folderFd, LOCK_UN);
            return Result::Unavailable;
        }
    }
    if (lockNow(m_fd) == 0)
        return Result::Held;
    const int error = errno;
    // Half a lock would keep out a copy that could otherwise run.
    ::flock(m_folderFd, LOCK_UN);
    if (error == EWOULDBLOCK)
        return Result::HeldByAnother;
    m_error = QString::fromLocal8Bit(std::strerror(error));
    return Result::Unavailable;
}
