#pragma once

#include <QByteArray>
#include <QString>

// The whole content of a file that is read once, as the table loaders need it. On Linux the
// file is mapped with its pages brought in by one call: no copy, and no page fault for each
// page of a large file. Elsewhere, or when mapping fails, it is read. The program's files are
// replaced by renaming, never cut short in place, so a mapping stays valid while it is used.
class FileContent
{
public:
    // Throws "Cannot open file "%s". %s", or "Stream read error" when reading fails.
    explicit FileContent(const QString &fileName);
    ~FileContent();
    FileContent(const FileContent &) = delete;
    FileContent &operator=(const FileContent &) = delete;

    // Valid while this object lives.
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    void *m_mapped = nullptr;
    qsizetype m_mappedSize = 0;
};
