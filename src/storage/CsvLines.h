#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lines of comma-separated text: decoded by its byte-order mark (UTF-8, UTF-16) or else
// from the 8-bit code page, split at CR, LF or CR LF, and a line with an odd number of double
// quotes joined with the next (by CR LF) until the quotes pair up. Lines are views into the
// text, so a large file is not copied line by line.
class CsvLines
{
public:
    explicit CsvLines(QByteArrayView bytes);

    qsizetype size() const { return m_lines.size(); }
    QStringView at(qsizetype i) const;
    // The whole decoded text that lines not joined are views into.
    const QString &text() const { return m_text; }
    // Whether any line holds the character 0x0B, which fields turn into CR LF.
    bool hasLineBreakMarks() const { return m_lineBreakMarks; }

    static QString decode(QByteArrayView bytes);

private:
    struct Line
    {
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype joined = -1; // index into m_joined for a line made of several
    };

    QString m_text;
    QList<Line> m_lines;
    QStringList m_joined;
    bool m_lineBreakMarks = false;
};
