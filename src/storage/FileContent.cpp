/*
 * Reads a whole file into memory in one go. It throws the file's name with the system's reason
 * when the file cannot be opened, and a stream read error when reading fails partway.
 */
#include "storage/FileContent.h"

#include "common/SystemReason.h"
#include "common/VarnelError.h"

#include <QFile>

FileContent::FileContent(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw VarnelError(VarnelError::format(ErrorText::kCannotOpen,
                                              {fileName, SystemReason::of(file.errorString())}));
    m_bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw VarnelError(ErrorText::kStreamRead);
}
