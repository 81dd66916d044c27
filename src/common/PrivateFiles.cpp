#include "common/PrivateFiles.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace PrivateFiles {

bool makeFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (path.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    // Each leading part in turn, so that a fresh account's missing parents are made too.
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path.at(end) != '/')
            continue;
        const QByteArray part = path.left(end);
        if (::mkdir(part.constData(), kFolderMode) == 0) {
            // The umask may have taken bits away; it cannot have added any, but say it whole.
            if (::chmod(part.constData(), kFolderMode) != 0)
                return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool makePrivate(int fd)
{
    return ::fchmod(fd, kFileMode) == 0;
}

bool makePrivate(const QString &fileName)
{
    return ::chmod(QFile::encodeName(fileName).constData(), kFileMode) == 0;
}

} // namespace PrivateFiles
