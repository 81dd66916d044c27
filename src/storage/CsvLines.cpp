/*
 * Decodes the bytes once, then scans the text in a single pass, recording each line as a start and
 * length into it. A line whose quotes are odd gets a copy in m_joined, to which each following
 * physical line is appended after CR LF until the count turns even; at then returns that copy
 * instead of a view.
 */
#include "storage/CsvLines.h"

#include "common/CodePage.h"

#include <QStringDecoder>

namespace {

QString decodeWith(QStringDecoder::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding);
    return decoder.decode(bytes);
}

} // namespace

QString CsvLines::decode(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringDecoder::Utf8, bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringDecoder::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringDecoder::Utf16BE, bytes.sliced(2));
    return CodePage::decode(bytes);
}

CsvLines::CsvLines(QByteArrayView bytes)
    : m_text(decode(bytes))
{
    const QChar *text = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype pos = 0;
    bool oddQuotes = false; // of the line being joined
    while (pos < size) {
        qsizetype end = pos;
        qsizetype quotes = 0;
        for (; end < size; ++end) {
            // Line breaks and the quote all sort below every letter: one test passes most.
            const char16_t c = text[end].unicode();
            if (c > u'"')
                continue;
            if (c == u'\r' || c == u'\n')
                break;
            if (c == u'"')
                ++quotes;
            else if (c == 0x0B)
                m_lineBreakMarks = true;
        }
        if (oddQuotes) {
            Line &last = m_lines.last();
            // The first line of a join is copied only once, when its first continuation arrives.
            if (last.joined < 0) {
                last.joined = m_joined.size();
                m_joined.append(m_text.mid(last.start, last.length));
            }
            m_joined[last.joined].append(u"\r\n").append(QStringView(text + pos, end - pos));
            // Parity flips with each continuation of odd quotes: one quote followed by a line with
            // one quote closes the join, while a following line with two keeps it open.
            oddQuotes = oddQuotes != (quotes % 2 == 1);
        } else {
            m_lines.append(Line{pos, end - pos});
            oddQuotes = quotes % 2 == 1;
        }
        // CR LF counts as one break; a break at the very end adds no empty line, and empty text
        // gives no lines at all.
        if (end < size && text[end] == u'\r')
            ++end;
        if (end < size && text[end] == u'\n')
            ++end;
        pos = end;
    }
}

QStringView CsvLines::at(qsizetype i) const
{
    const Line &line = m_lines[i];
    if (line.joined >= 0)
        return m_joined[line.joined];
    return QStringView(m_text).sliced(line.start, line.length);
}
