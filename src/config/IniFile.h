#pragma once

#include <QString>

// A settings file read and written one key at a time, as the private-profile functions do:
// every read looks at the file as it is now, every write rewrites it at once. A missing or
// unreadable file reads as empty; a write replaces the file atomically or not at all.
class IniFile final
{
public:
    // A bound far above any settings file of this program (a few dozen lines) that keeps a
    // runaway file out of memory: a larger file is neither parsed nor rewritten until mended.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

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

    // A file that cannot be read, or is past the bound, is renamed to
    // "<name>.damaged-<stamp>" (now, Unix time) and what could be read of it (the lines that
    // give values, up to the bound) takes its place, so that the settings start from it and saves
    // work again. Returns the operator's message then; empty when the file was fine or missing.
    QString mend(qint64 now);
    // Whether the file can be read and rewritten (missing counts as empty).
    bool usable() const;

private:
    QString m_fileName;
};
