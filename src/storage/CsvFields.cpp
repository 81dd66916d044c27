#include "storage/CsvFields.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QChar kLineBreakMark(0x0B);

// Fields are short: a plain loop beats the library's search, which is made for long texts.
qsizetype indexOf(QStringView line, QChar c, qsizetype from)
{
    const auto found = std::find(line.begin() + from, line.end(), c);
    return found == line.end() ? -1 : found - line.begin();
}

// Fields are appended as views: a text of built stays where it is when built grows.
class FieldList
{
public:
    FieldList(bool marks, QList<QStringView> &fields, QStringList &built)
        : m_fields(fields)
        , m_built(built)
        , m_marks(marks)
    {
        m_fields.clear();
        m_built.clear();
    }

    void append(QStringView field)
    {
        if (m_marks && field.contains(kLineBreakMark))
            appendBuilt(field.toString());
        else
            m_fields.append(field);
    }

    void appendBuilt(QString field)
    {
        field.replace(kLineBreakMark, u"\r\n"_s);
        m_built.append(std::move(field));
        m_fields.append(m_built.last());
    }

    // The last field is taken whole; only a leading quote and a trailing one are stripped.
    void appendLast(QStringView text)
    {
        if (!text.startsWith(u'"')) {
            append(text);
            return;
        }
        text = text.sliced(1);
        if (text.endsWith(u'"'))
            text.chop(1);
        if (indexOf(text, u'"', 0) < 0) {
            append(text);
            return;
        }
        QString field = text.toString();
        field.replace(u"\"\""_s, u"\""_s);
        appendBuilt(std::move(field));
    }

private:
    QList<QStringView> &m_fields;
    QStringList &m_built;
    bool m_marks; // the line may hold a 0x0B
};

} // namespace

void CsvFields::split(QStringView line, std::optional<QChar> delimiter, bool marks,
                      QList<QStringView> &out, QStringList &built)
{
    FieldList fields(marks, out, built);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype next = delimiter ? indexOf(line, *delimiter, pos) : -1;
        const qsizetype fieldEnd = next < 0 ? line.size() : next;
        // Leading blanks go, but a field keeps at least one character.
        while (pos < fieldEnd - 1 && line[pos] == u' ')
            ++pos;
        if (next < 0) {
            fields.appendLast(line.sliced(pos));
            return;
        }
        if (line[pos] != u'"') {
            fields.append(line.sliced(pos, next - pos));
            pos = next + 1;
            continue;
        }
        // A quoted field ends at the quote that closes it: the last of a run of an odd
        // number of quotes; every pair of quotes before it stands for one.
        QString field;
        qsizetype at = pos + 1;
        for (;;) {
            const qsizetype quote = indexOf(line, u'"', at);
            if (quote < 0) {
                fields.append({}); // never closed: reads as empty, ends the line
                return;
            }
            qsizetype run = 1;
            while (quote + run < line.size() && line[quote + run] == u'"')
                ++run;
            if (run == 1 && at == pos + 1) {
                // No quote inside: the field is a stretch of the line.
                fields.append(line.sliced(at, quote - at));
                at = quote + 1;
                break;
            }
            field.append(line.sliced(at, quote - at));
            field.append(QString(run / 2, u'"'));
            at = quote + run;
            if (run % 2 == 1) {
                fields.appendBuilt(std::move(field));
                break;
            }
        }
        // What follows the closing quote up to the next delimiter is dropped.
        const qsizetype after = indexOf(line, *delimiter, at);
        if (after < 0)
            return;
        pos = after + 1;
    }
}
