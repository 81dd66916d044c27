#include "storage/CsvText.h"

#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/CsvDelimiter.h"
#include "storage/CsvFields.h"
#include "storage/CsvLines.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxInt = std::numeric_limits<int>::max();

QString quoted(const QString &field)
{
    if (!field.contains(u',') && !field.contains(u'"'))
        return field;
    QString out = field;
    out.replace(u'"', u"\"\""_s);
    return u'"' + out + u'"';
}

} // namespace

QByteArray CsvText::toBytes(const QList<QStringList> &records)
{
    QString text;
    for (const QStringList &record : records) {
        for (qsizetype i = 0; i < record.size(); ++i) {
            if (i > 0)
                text.append(u',');
            text.append(quoted(record[i]));
        }
        text.append(u"\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void CsvText::write(const QList<QStringList> &records, const QString &fileName)
{
    const QByteArray bytes = toBytes(records);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VarnelError(
            VarnelError::format(ErrorText::kCannotCreate, {fileName, file.errorString()}));
}

void CsvText::fromBytes(Table &table, QByteArrayView bytes, std::optional<QChar> delimiter)
{
    const CsvLines lines(bytes);
    if (lines.size() == 0)
        throw VarnelError(ErrorText::kFileIsEmpty);
    if (!delimiter)
        delimiter =
            CsvDelimiter::detect(lines.at(0), lines.size() > 1 ? lines.at(1) : QStringView());

    table.beginRebuild();
    table.setRows(static_cast<int>(std::min<qsizetype>(lines.size(), kMaxInt)));
    // Fields that are stretches of the text as it stands point into it: no allocation each.
    table.holdText(lines.text());
    QList<QStringView> fields;
    QStringList built;
    for (int row = 0; row < table.rows() && row < lines.size(); ++row) {
        CsvFields::split(lines.at(row), delimiter, lines.hasLineBreakMarks(), fields, built);
        if (fields.size() > table.cols())
            table.setCols(static_cast<int>(std::min<qsizetype>(fields.size(), kMaxInt)));
        // From the last field back, so a row's cells are sized once.
        for (int col = static_cast<int>(fields.size()) - 1; col >= 0; --col)
            table.setCellView(col, row, fields[col]);
    }
    table.endRebuild();
}

void CsvText::load(Table &table, const QString &fileName, std::optional<QChar> delimiter)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw VarnelError(
            VarnelError::format(ErrorText::kCannotOpen, {fileName, file.errorString()}));
    fromBytes(table, file.readAll(), delimiter);
}
