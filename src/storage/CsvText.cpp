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

namespace {

QString quoted(const QString &field)
{
    if (!field.contains(u',') && !field.contains(u'"'))
        return field;
    QString out = field;
    out.replace(u'"', QStringLiteral("\"\""));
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

void CsvText::fromBytes(Table &table, QByteArrayView bytes)
{
    const QStringList lines = CsvLines::split(CsvLines::decode(bytes));
    if (lines.isEmpty())
        throw VarnelError(ErrorText::kFileIsEmpty);
    const std::optional<QChar> delimiter =
        CsvDelimiter::detect(lines[0], lines.size() > 1 ? QStringView(lines[1]) : QStringView());

    table.beginRebuild();
    table.setRows(
        static_cast<int>(std::min<qsizetype>(lines.size(), std::numeric_limits<int>::max())));
    for (int row = 0; row < table.rows() && row < lines.size(); ++row) {
        const QStringList fields = CsvFields::split(lines[row], delimiter);
        if (fields.size() > table.cols())
            table.setCols(static_cast<int>(
                std::min<qsizetype>(fields.size(), std::numeric_limits<int>::max())));
        for (int col = 0; col < fields.size(); ++col)
            table.setCell(col, row, fields[col]);
    }
    table.endRebuild();
}

void CsvText::load(Table &table, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw VarnelError(
            VarnelError::format(ErrorText::kCannotOpen, {fileName, file.errorString()}));
    fromBytes(table, file.readAll());
}
