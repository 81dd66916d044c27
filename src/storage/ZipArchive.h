#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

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
    // Adds the bytes under the entry name: deflated when Deflate makes them no larger, stored
    // otherwise. They are deflated once, here; the archive takes the result as it is.
    void add(const QString &entryName, const QByteArray &bytes);
    // Writes the archive to disk (in one rename) and closes it.
    void commit();

    QStringList entryNames() const;
    // True when the entry was stored as a symbolic link (its Unix mode says so).
    bool isSymlink(int index) const;
    // Hands the entry's bytes to sink in chunks; false when the entry cannot be read whole.
    bool read(int index, const std::function<bool(QByteArrayView)> &sink) const;

private:
    // One added entry's data, as the archive will read it.
    struct EntryData;

    [[noreturn]] void fail(const QString &text) const;

    QString m_fileName;
    zip *m_zip = nullptr;
    // The archive reads added entries only when it is written.
    std::vector<std::unique_ptr<EntryData>> m_pending;
};
