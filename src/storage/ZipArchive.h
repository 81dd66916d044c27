#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct zip;

// One ZIP archive opened for a backup or a restore. Errors of the ZIP layer are thrown as
// VarnelError with the library's text and the archive's path.
class ZipArchive final
{
public:
    static constexpr int kDeflateLevel = 6; // Deflate's normal level

    enum class Mode { ReadOnly, CreateOrUpdate };

    ZipArchive(const QString &fileName, Mode mode);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool contains(const QString &entryName) const;
    // Adds the bytes under the entry name, deflated or stored, whichever is smaller.
    void add(const QString &entryName, const QByteArray &bytes);
    // Writes the archive to disk (in one rename) and closes it.
    void commit();

    QStringList entryNames() const;
    // True when the entry was stored as a symbolic link (its Unix mode says so).
    bool isSymlink(int index) const;
    // Hands the entry's bytes to sink in chunks; false when the entry cannot be read whole.
    bool read(int index, const std::function<bool(QByteArrayView)> &sink) const;

    // True when Deflate at the normal level makes the bytes no larger.
    static bool deflateHelps(QByteArrayView bytes);

private:
    [[noreturn]] void fail(const QString &text) const;

    QString m_fileName;
    zip *m_zip = nullptr;
    QList<QByteArray> m_pending; // the archive reads added bytes only when it is written
};
