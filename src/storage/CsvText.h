#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Table;

// Comma-separated text: written as UTF-8 with a byte-order mark and CR LF line ends, a field
// enclosed in quotes when it holds a comma, a quote or a line break or starts with a blank;
// loaded into a table from row 0, so the line of field names becomes the header row.
class CsvText final
{
public:
    // No cell of this program's tables comes near it; a longer one is refused, not loaded.
    static constexpr qsizetype kMaxCellChars = 64 * 1024;

    // records[0] holds the field names. Atomic: a failed write leaves an earlier file.
    static void write(const QList<QStringList> &records, const QString &fileName);
    static QByteArray toBytes(const QList<QStringList> &records);

    // The row count becomes the number of lines; the column count only grows, and cells
    // beyond a line's fields keep their text. Text without any line leaves the table as it was.
    // The delimiter is detected from the first two lines unless the caller knows it (text this
    // program wrote itself, where a guess could split one column on a character of its names).
    // A field over kMaxCellChars is refused, naming its line and field; the table is then left
    // part loaded and is to be dropped.
    static void load(Table &table, const QString &fileName,
                     std::optional<QChar> delimiter = std::nullopt);
    static void fromBytes(Table &table, QByteArrayView bytes,
                          std::optional<QChar> delimiter = std::nullopt);
};
