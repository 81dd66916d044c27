#include "storage/FileReplace.h"

#include "common/PrivateFiles.h"
#include "common/SystemReason.h"
#include "common/VarnelError.h"
#include "storage/DiskSync.h"
#include "storage/WriteAll.h"

#include <QSaveFile>

#include <cerrno>

namespace FileReplace {

QString tryReplace(const QString &fileName, QByteArrayView bytes)
{
    // Unbuffered, so that a full disk shows at the write that met it, with the system's reason,
    // instead of in a flush whose failure the rename would not notice.
    QSaveFile file(fileName);
    QString reason;
    // Owner-only whatever the umask or the mode of the file it replaces: tables, the journal,
    // the settings and the alerts hold people's names and phones.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !PrivateFiles::makePrivate(file.handle()) || !writeAll(file, bytes.data(), bytes.size())) {
        reason = file.errorString();
    } else if (errno = 0; !DiskSync::syncFile(file)) {
        reason = errno != 0 ? qt_error_string(errno) : file.errorString();
    } else if (!file.commit()) {
        reason = file.errorString();
    }
    if (reason.isEmpty())
        DiskSync::syncFolderOf(fileName);
    return reason;
}

void replace(const QString &fileName, QByteArrayView bytes)
{
    const QString reason = tryReplace(fileName, bytes);
    if (!reason.isEmpty())
        throw VarnelError(
            VarnelError::format(ErrorText::kCannotCreate, {fileName, SystemReason::of(reason)}));
}

} // namespace FileReplace
