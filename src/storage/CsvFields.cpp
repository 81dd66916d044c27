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

// Leading blanks go, but a field keeps at least one character.
qsizetype skipBlanks(QStringView line, qsizetype pos, qsizetype fieldEnd)
{
    while (pos < fieldEnd - 1 && line[pos] == u' ')
        ++pos;
    return pos;
}

class FieldList final
{
public:
    FieldList(bool marks, std::vector<QStringView> &fields, QString &built,
              const CsvFields::Keep &keep)
        : m_fields(fields)
        , m_built(built)
        , m_keep(keep)
        , m_marks(marks)
    {
    }

    void append(QStringView field)
    {
        if (m_marks && field.contains(kLineBreakMark)) {
            startBuilt().append(field);
            appendBuilt();
        } else {
            m_fields.push_back(field);
        }
    }

    // An empty text to build a field in; its room is kept from field to field.
    QString &startBuilt()
    {
        m_built.truncate(0);
        return m_built;
    }

    void appendBuilt()
    {
        if (m_marks)
            m_built.replace(kLineBreakMark, u"\r\n"_s);
        m_fields.push_back(m_keep(m_built));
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
        startBuilt().append(text).replace(u"\"\""_s, u"\""_s);
        appendBuilt();
    }

private:
    std::vector<QStringView> &m_fields;
    QString &m_built;
    const CsvFields::Keep &m_keep;
    bool m_marks; // the line may hold a 0x0B
};

} // namespace

CsvFields::CsvFields(Keep keep)
    : m_keep(std::move(keep))
{
}

void CsvFields::split(QStringView line, std::optional<QChar> delimiter, bool marks,
                      std::vector<QStringView> &out)
{
    FieldList fields(marks, out, m_built, m_keep);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype next = delimiter ? indexOf(line, *delimiter, pos) : -1;
        const qsizetype fieldEnd = next < 0 ? line.size() : next;
        pos = skipBlanks(line, pos, fieldEnd);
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
        QString *field = nullptr; // built once a pair of quotes is found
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
            if (!field)
                field = &fields.startBuilt();
            field->append(line.sliced(at, quote - at));
            for (qsizetype pair = 0; pair < run / 2; ++pair)
                field->append(u'"');
            at = quote + run;
            if (run % 2 == 1) {
                fields.appendBuilt();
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
