/*
 * Splits ini bytes into lines, each keeping its raw bytes and ending beside the section or key
 * name and value parsed from its decoded text. Lookups scan the lines in order, so the first
 * matching section, and the first matching key within it, win; a section runs until the next
 * section line. setValue replaces or inserts whole Line entries built by keyLine. toBytes joins
 * text and ending back together, so untouched lines come out as they went in.
 */
#include "config/IniDocument.h"

#include "common/CodePage.h"

#include <QSet>

namespace {

const QByteArray kNewLine = QByteArrayLiteral("\r\n");

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniDocument::IniDocument(const QByteArray &bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        qsizetype textEnd = end;
        // Only a carriage return right before a newline belongs to the ending: "a\r\nb" gives "a"
        // with "\r\n" and "b" with an empty ending; empty input gives no lines.
        if (newline >= 0 && textEnd > start && bytes[textEnd - 1] == '\r')
            --textEnd;
        m_lines.append(
            parseLine(bytes.mid(start, textEnd - start),
                      newline < 0 ? QByteArray() : bytes.mid(textEnd, end + 1 - textEnd)));
        start = newline < 0 ? bytes.size() : newline + 1;
    }
}

IniDocument::Line IniDocument::parseLine(const QByteArray &text, const QByteArray &ending)
{
    Line line;
    line.text = text;
    line.ending = ending;
    const QString decoded = CodePage::decode(text).trimmed();
    if (decoded.startsWith(u'[')) {
        const qsizetype close = decoded.lastIndexOf(u']');
        line.kind = Kind::Section;
        // A header without a closing bracket takes the rest of the line as its name.
        line.name = (close < 0 ? decoded.mid(1) : decoded.mid(1, close - 1)).trimmed();
        return line;
    }
    const qsizetype equals = decoded.indexOf(u'=');
    // A line starting with "=" has no name and stays Other, as do blank lines and lines without
    // "=".
    if (equals > 0) {
        line.kind = Kind::Key;
        line.name = decoded.left(equals).trimmed();
        line.value = unquoted(decoded.mid(equals + 1).trimmed());
    }
    return line;
}

IniDocument::Line IniDocument::keyLine(const QString &key, QStringView value,
                                       const QByteArray &ending)
{
    QString text = key;
    text += u'=';
    text += value;
    // Parsed back from its own encoded text, so name and value hold what a later read of the file
    // would find.
    return parseLine(CodePage::encode(text), ending);
}

qsizetype IniDocument::findSection(QStringView section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
            return i;
    }
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    // The next section's line, or the line count when the section is the last.
    return i;
}

qsizetype IniDocument::findKey(qsizetype header, QStringView key) const
{
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && sameName(m_lines[i].name, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype line = findKey(header, key);
    if (line < 0)
        return std::nullopt;
    return m_lines[line].value;
}

void IniDocument::setValue(QStringView section, QStringView key, QStringView value)
{
    // A last line without an ending gets one before anything is added after it.
    const auto terminateLast = [this] {
        if (!m_lines.isEmpty() && m_lines.back().ending.isEmpty())
            m_lines.back().ending = kNewLine;
    };

    const qsizetype header = findSection(section);
    if (header < 0) {
        terminateLast();
        m_lines.append(parseLine(CodePage::encode(u'[' + section.toString() + u']'), kNewLine));
        m_lines.append(keyLine(key.toString(), value, kNewLine));
        return;
    }
    const qsizetype existing = findKey(header, key);
    if (existing >= 0) {
        Line &line = m_lines[existing];
        // Keeps the name as the file spelled it and the line's own ending.
        line = keyLine(line.name, value, line.ending);
        return;
    }
    // New keys go after the section's last non-blank line, so blank lines that separate it
    // from the next section stay where they were.
    qsizetype insertAt = sectionEnd(header);
    // Example: section at 0, key at 1, blanks at 2 and 3, next section at 4: the new key goes in
    // at 2.
    while (insertAt > header + 1 && m_lines[insertAt - 1].text.trimmed().isEmpty())
        --insertAt;
    if (insertAt == m_lines.size())
        terminateLast();
    m_lines.insert(insertAt, keyLine(key.toString(), value, kNewLine));
}

QByteArray IniDocument::readableLines() const
{
    QByteArray out;
    QSet<QString> sections;
    QSet<QString> keys;
    bool read = false; // the section the lines are in is the first of its name
    for (const Line &line : m_lines) {
        bool keep = false;
        if (line.kind == Kind::Section) {
            const QString name = line.name.toCaseFolded();
            // A repeated section also clears the key set, and read turns false, so none of its
            // keys are kept.
            keep = read = !sections.contains(name);
            sections.insert(name);
            keys.clear();
        } else if (line.kind == Kind::Key && read) {
            const QString name = line.name.toCaseFolded();
            keep = !keys.contains(name);
            keys.insert(name);
        }
        // Lines of kind Other, blank and comment lines among them, are never kept.
        if (keep)
            out += line.text + (line.ending.isEmpty() ? kNewLine : line.ending);
    }
    return out;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    for (const Line &line : m_lines) {
        out += line.text;
        out += line.ending;
    }
    return out;
}
