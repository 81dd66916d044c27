#pragma once

#include <QByteArray>
#include <QString>

// The whole content of a file that is read once, as the table loaders need it. Read, not
// mapped: a disk error or a file cut short by another program while it loads must come back
// as "Stream read error", which start-up reports and goes on from, never as a signal that ends
// the console.
class FileContent final
{
public:
    // Throws "Cannot open file "%s". %s", or "Stream read error" when reading fails.
    explicit FileContent(const QString &fileName);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
