#include "console/RunMarker.h"

#include "storage/DiskSync.h"
#include "storage/FileReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

RunMarker::RunMarker(const QString &dataDir)
    : m_path(QDir(dataDir).filePath(kFileName.toString()))
{
}

bool RunMarker::left() const
{
    return QFile::exists(m_path);
}

void RunMarker::begin()
{
    // Synced, so that a power cut a moment later is still told at the next start; the process
    // id only helps whoever looks at the file.
    FileReplace::replace(m_path, QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    m_written = true;
}

void RunMarker::end()
{
    if (!m_written)
        return;
    m_written = false;
    if (QFile::remove(m_path))
        DiskSync::syncFolderOf(m_path);
}
