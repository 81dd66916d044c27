#include "storage/CsvFields.h"

using namespace Qt::StringLiterals;

namespace {

QString finished(QString field)
{
    if (field.contains(QChar(0x0B)))
        field.replace(QChar(0x0B), u"\r\n"_s);
    return field;
}

// The last field is taken whole; only a leading quote and a trailing one are stripped.
QString lastField(QStringView text)
{
    if (!text.startsWith(u'"'))
        return finished(text.toString());
    text = text.sliced(1);
    if (text.endsWith(u'"'))
        text.chop(1);
    QString field = text.toString();
    field.replace(u"\"\""_s, u"\""_s);
    return finished(field);
}

} // namespace

void CsvFields::split(QStringView line, std::optional<QChar> delimiter, QStringList &fields)
{
    fields.clear();
    qsizetype pos = 0;
    for (;;) {
        const qsizetype next = delimiter ? line.indexOf(*delimiter, pos) : -1;
        const qsizetype fieldEnd = next < 0 ? line.size() : next;
        // Leading blanks go, but a field keeps at least one character.
        while (pos < fieldEnd - 1 && line[pos] == u' ')
            ++pos;
        if (next < 0) {
            fields.append(lastField(line.sliced(pos)));
            return;
        }
        if (line[pos] != u'"') {
            fields.append(finished(line.sliced(pos, next - pos).toString()));
            pos = next + 1;
            continue;
        }
        // A quoted field ends at the quote that closes it: the last of a run of an odd
        // number of quotes; every pair of quotes before it stands for one.
        QString field;
        qsizetype at = pos + 1;
        for (;;) {
            const qsizetype quote = line.indexOf(u'"', at);
            if (quote < 0) {
                fields.append(QString()); // never closed: reads as empty, ends the line
                return;
            }
            field.append(line.sliced(at, quote - at));
            qsizetype run = 1;
            while (quote + run < line.size() && line[quote + run] == u'"')
                ++run;
            field.append(QString(run / 2, u'"'));
            at = quote + run;
            if (run % 2 == 1)
                break;
        }
        fields.append(finished(field));
        // What follows the closing quote up to the next delimiter is dropped.
        const qsizetype after = line.indexOf(*delimiter, at);
        if (after < 0)
            return;
        pos = after + 1;
    }
}
