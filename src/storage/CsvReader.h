#pragma once

#include "storage/CsvFields.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Reads decoded comma-separated text a line at a time: lines end at CR, LF or CR LF, and a line
// with an odd number of double quotes is joined with the next (by CR LF) until the quotes pair
// up. Each line is split into its fields as it is read: a line without quotes or 0x0B, the
// common case, is split in the same pass that finds its end.
class CsvReader final
{
public:
    // text must outlive the reader; fields that are stretches of it are views into it.
    CsvReader(QStringView text, std::optional<QChar> delimiter, CsvFields::Keep keep);

    // Reads the next line; false when the text has no more.
    bool next();
    // The line last read; lines that were joined are held by the reader until the next line.
    QStringView line() const { return m_line; }
    // Its fields; as long-lived as line(), or as what keep returned. A line with quotes or 0x0B
    // is split only when its fields are asked for.
    const std::vector<QStringView> &fields();

private:
    qsizetype scanLine(qsizetype start, qsizetype &quotes, bool &marks, bool split);
    void appendPlainField(qsizetype start, qsizetype end);
    void join(qsizetype end, qsizetype quotes);
    qsizetype skipLineBreak(qsizetype end) const;

    const char16_t *m_text;
    qsizetype m_size;
    std::optional<QChar> m_delimiter;
    // The delimiter as the scan compares it; CR when there is none, which the scan never
    // reaches as a delimiter because it ends the line first.
    char16_t m_stop;
    CsvFields m_splitter;
    qsizetype m_pos = 0;
    QStringView m_line;
    QString m_joined;
    bool m_marks = false; // the line holds 0x0B
    bool m_split = false; // m_fields are the line's
    // Where the fields not yet split begin in the line: fields before its first quote or 0x0B
    // were found by the scan.
    qsizetype m_unsplit = 0;
    std::vector<QStringView> m_fields;
};
