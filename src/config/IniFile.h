#pragma once

#include <QString>

// A settings file read and written one key at a time, as the private-profile functions do:
// every read looks at the file as it is now, every write rewrites it at once. A missing or
// unreadable file reads as empty; a write replaces the file atomically or not at all.
class IniFile final
{
public:
    // Bounds far above any settings file of this program (a few dozen lines): a larger file is
    // neither parsed at every read nor rewritten, it reads as empty.
    static constexpr qint64 kMaxFileBytes = 256 * 1024;
    static constexpr qsizetype kMaxLines = 4096;

    explicit IniFile(const QString &fileName);

    // Absolute path, as it appears in the write error.
    const QString &fileName() const { return m_fileName; }

    // A missing key or a value that is not an integer gives the default.
    qint32 readInteger(QStringView section, QStringView key, qint32 defaultValue) const;
    // Read as an integer; anything other than 0 is true.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;
    // The value as written, blanks around it and enclosing quotes removed; empty when missing.
    QString readText(QStringView section, QStringView key) const;

    // Throw VarnelError "Unable to write to %s" with the full path when the file cannot be
    // rewritten; the file then stays as it was.
    void writeInteger(QStringView section, QStringView key, qint32 value);
    void writeBool(QStringView section, QStringView key, bool value);
    void writeText(QStringView section, QStringView key, QStringView value);

    // Throws VarnelError "Cannot open file" when the file exists but is past the bounds, so
    // that defaults read from it do not pass unnoticed.
    void checkBounds() const;

private:
    QString m_fileName;
};
