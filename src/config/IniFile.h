#pragma once

#include <QString>

// A settings file read and written one key at a time, as the private-profile functions do:
// every read looks at the file as it is now, every write rewrites it at once. A missing or
// unreadable file reads as empty; a write replaces the file atomically or not at all.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    // Absolute path, as it appears in the write error.
    const QString &fileName() const { return m_fileName; }

    // A missing key or a value that is not an integer gives the default.
    qint32 readInteger(QStringView section, QStringView key, qint32 defaultValue) const;
    // Read as an integer; anything other than 0 is true.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;

    // Throw VarnelError "Unable to write to %s" with the full path when the file cannot be
    // rewritten; the file then stays as it was.
    void writeInteger(QStringView section, QStringView key, qint32 value);
    void writeBool(QStringView section, QStringView key, bool value);

private:
    QString m_fileName;
};
