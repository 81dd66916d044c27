#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The text of an ini file with the private-profile rules: "[name]" opens a section, "key=value"
// gives a value, names compare without letter case, the first section and the first key of a
// name win. Changing a value touches only its own line, so everything else the operator wrote
// (comments, unknown keys, blank lines, line endings) stays byte for byte.
class IniDocument final
{
public:
    explicit IniDocument(const QByteArray &bytes = {});

    // The value with blanks around it and one pair of enclosing quotes removed.
    std::optional<QString> value(QStringView section, QStringView key) const;
    // Replaces the key's line, or adds the key at the end of its section, or adds the section
    // at the end of the text.
    void setValue(QStringView section, QStringView key, QStringView value);

    QByteArray toBytes() const;
    // Only the lines a value can be read from: the first section of each name and the first
    // key of each name in it, every other line left out.
    QByteArray readableLines() const;

private:
    enum class Kind { Other, Section, Key };

    struct Line
    {
        QByteArray text;   // without the line ending
        QByteArray ending; // "\r\n", "\n" or empty for a last line without one
        Kind kind = Kind::Other;
        QString name;  // section or key name, trimmed
        QString value; // key value, trimmed and unquoted
    };

    static Line parseLine(const QByteArray &text, const QByteArray &ending);
    static Line keyLine(const QString &key, QStringView value, const QByteArray &ending);
    qsizetype findSection(QStringView section) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(qsizetype header, QStringView key) const;

    QList<Line> m_lines;
};
