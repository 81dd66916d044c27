#include "storage/FileContent.h"

#include "common/VarnelError.h"

#include <QFile>

#include <limits>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

FileContent::FileContent(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw VarnelError(
            VarnelError::format(ErrorText::kCannotOpen, {fileName, file.errorString()}));
#ifdef Q_OS_LINUX
    const qint64 size = file.size();
    if (size > 0 && size <= std::numeric_limits<qsizetype>::max()) {
        void *mapped = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                              file.handle(), 0);
        if (mapped != MAP_FAILED) {
            m_mapped = mapped;
            m_mappedSize = qsizetype(size);
            m_bytes = QByteArray::fromRawData(static_cast<const char *>(mapped), m_mappedSize);
            return;
        }
    }
#endif
    m_bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw VarnelError(ErrorText::kStreamRead);
}

FileContent::~FileContent()
{
#ifdef Q_OS_LINUX
    if (m_mapped)
        ::munmap(m_mapped, size_t(m_mappedSize));
#endif
}
