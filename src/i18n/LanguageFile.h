#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

// A language file ("*.lng"): parameters before the first section, an optional "$CONSTANTS"
// section, and one section per window mapping translation IDs to texts.
//
// Everything in it is outside input: the values must reach the windows as plain text, never as
// rich text or markup.
class LanguageFile final
{
public:
    // Larger files are refused rather than read into memory.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    // Bounds on structure, far above any real language file (a dozen sections, a few hundred
    // entries), so that a hostile file fails fast instead of filling memory with tiny pieces.
    static constexpr int kMaxSectionLines = 1024;
    static constexpr int kMaxEntries = 65536; // parameters, constants and values together
    static constexpr qsizetype kMaxLineChars = 64 * 1024;

    // Reads the whole text. Throws VarnelError ("Loading translations failed." and the line).
    static LanguageFile parse(QByteArrayView bytes);
    // Reads only the parameters, stopping at the first section line; never fails.
    static LanguageFile parseParameters(QByteArrayView bytes);

    // The same from a file. Throws VarnelError when the file cannot be read.
    static LanguageFile load(const QString &path);
    static LanguageFile loadParameters(const QString &path);

    // The parameter's value as written, or an empty text when missing.
    QString parameter(QStringView key) const;
    // "LANGID" as an integer; 0 when missing or not an integer.
    int languageId() const;

    // The translation of a window's property; section letter case is ignored.
    bool hasValue(QStringView section, int id) const;
    QString value(QStringView section, int id) const;

    const QHash<QString, QString> &parameters() const { return m_parameters; }
    const QHash<QString, QString> &constants() const { return m_constants; }
    // Values by section (in lower case) and ID.
    const QHash<QString, QHash<int, QString>> &sections() const { return m_sections; }

    // Reads a text as an integer: optional sign and decimal digits (leading zeros allowed);
    // anything else, or a value out of range, yields 0.
    static int toInt(QStringView text);

    // Resolves the escapes of a value: "\\", "\n" (CR LF), "\t" and "\" with two decimal digits.
    // Any other backslash stays as written, and is added to broken when given.
    static QString unescape(QStringView value, QStringList *broken = nullptr);

    // The lines whose values hold broken escapes, each as "Line %d: ..." (at most
    // kMaxFaultsListed); their values are kept, the broken escapes as written.
    const QStringList &faults() const { return m_faults; }
    static constexpr int kMaxFaultsListed = 10;

private:
    static LanguageFile read(QByteArrayView bytes, bool parametersOnly);
    static QByteArray readFile(const QString &path);

    QHash<QString, QString> m_parameters;
    // Keyed by the lower-case name, as constant names and sections ignore letter case.
    QHash<QString, QString> m_constants;
    QHash<QString, QHash<int, QString>> m_sections;
    QStringList m_faults;
};
