/*
 * Reads, replaces and removes one secret, kept in a file named after its account inside a given
 * folder. POSIX calls are used directly so that links, ownership and permission bits are checked
 * and set on the open descriptor. Each operation returns a Result: Missing when no file exists,
 * Shared when the file is not the owner's alone, and Failed with a reason in the operator's words
 * or the system's.
 */
#include "config/SecretFile.h"

#include "common/HeldText.h"
#include "common/PrivateFiles.h"
#include "common/SystemReason.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The reasons reach the operator after the store's own message.
constexpr HeldText kNoFolder{u"lblstrNoSecretFolder", u"No folder for secrets"};
constexpr HeldText kTooLarge{u"lblstrOsTooLarge", u"File too large"};
constexpr HeldText kCutShort{u"lblstrSecretCutShort", u"Short read"};
constexpr HeldText kTooLong{u"lblstrSecretTooLong", u"Secret too long"};

QString systemReason()
{
    return SystemReason::of(qt_error_string(errno));
}

// write may store only part of the buffer, so this loops until all of it is written. An
// interrupted call is retried, and a call that writes nothing counts as a failure.
bool writeAllTo(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

SecretFile::Result failed(const QString &reason)
{
    return {SecretFile::Status::Failed, {}, reason};
}

} // namespace

SecretFile::SecretFile(const QString &folder, const QString &account)
    : m_folder(folder)
    , m_fileName(QDir(folder).filePath(account))
{
}

bool SecretFile::validAccount(const QString &account)
{
    // The 64-character limit and the ban on a leading dot keep out ".", ".." and hidden names.
    // Because '/' is not among the allowed characters, a name such as "../x" cannot point outside
    // the folder.
    if (account.isEmpty() || account.size() > 64 || account.startsWith(u'.'))
        return false;
    for (const QChar c : account) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_' && c != u'.')
            return false;
    }
    return true;
}

SecretFile::Result SecretFile::read() const
{
    if (m_folder.isEmpty())
        return failed(kNoFolder.text());
    const QByteArray path = QFile::encodeName(m_fileName);
    // With O_NOFOLLOW, a symbolic link in the file's place fails to open instead of being
    // followed.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Result{Status::Missing, {}, {}} : failed(systemReason());
    struct stat info = {};
    Result result;
    if (::fstat(fd, &info) != 0) {
        result = failed(systemReason());
    } else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
               (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // A file is refused without being read if it is not a regular file, belongs to another
        // user, or grants any group or other permission bit.
        result = {Status::Shared, {}, {}};
    } else if (info.st_size > kMaxBytes) {
        result = failed(kTooLarge.text());
    } else {
        QByteArray bytes(qsizetype(info.st_size), '\0');
        const ssize_t n = ::read(fd, bytes.data(), size_t(bytes.size()));
        // A single read is made for the size fstat reported. Fewer bytes than that count as a
        // short read.
        if (n != info.st_size)
            result = failed(n < 0 ? systemReason() : kCutShort.text());
        else
            result.secret = QString::fromUtf8(bytes);
    }
    ::close(fd);
    return result;
}

SecretFile::Result SecretFile::write(const QString &secret) const
{
    if (m_folder.isEmpty())
        return failed(kNoFolder.text());
    const QByteArray bytes = secret.toUtf8();
    if (bytes.size() > kMaxBytes)
        return failed(kTooLong.text());
    if (!PrivateFiles::makeFolder(m_folder))
        return failed(systemReason());
    // Created owner-only from the start; a rename then makes it the file.
    const QByteArray path = QFile::encodeName(m_fileName);
    const QByteArray temporary = path + ".new";
    ::unlink(temporary.constData());
    // Because of O_EXCL, a temporary file that appeared after the unlink above makes the open fail
    // instead of being written into.
    const int fd = ::open(temporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return failed(systemReason());
    // fchmod sets exactly owner read and write, whatever the umask left. fsync puts the bytes on
    // disk before the rename can make them the file.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAllTo(fd, bytes) && ::fsync(fd) == 0;
    // The reason is taken here because close can change errno. close still runs when an earlier
    // step failed.
    const QString reason = ok ? QString() : systemReason();
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.constData(), path.constData()) == 0)
        return {};
    const QString why = reason.isEmpty() ? systemReason() : reason;
    ::unlink(temporary.constData());
    return failed(why);
}

SecretFile::Result SecretFile::remove() const
{
    if (m_folder.isEmpty())
        return failed(kNoFolder.text());
    const QByteArray path = QFile::encodeName(m_fileName);
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return failed(systemReason());
    return {};
}
