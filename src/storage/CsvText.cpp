#include "storage/CsvText.h"

#include "common/CodePage.h"
#include "common/SystemReason.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/CsvDelimiter.h"
#include "storage/CsvReader.h"
#include "storage/FileReplace.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxInt = std::numeric_limits<int>::max();
constexpr HeldText kCellTooLarge{
    u"lblstrCellTooLarge", u"Line %d, field %d holds more than %d KiB; nothing was imported."};

// Enclosed when a reader would otherwise split, join or trim it: a delimiter, a quote or a line
// break anywhere, or a leading blank.
QString quoted(const QString &field)
{
    const bool plain = std::none_of(field.cbegin(), field.cend(), [](QChar c) {
        return c == u',' || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (plain && !field.startsWith(u' '))
        return field;
    QString out = field;
    out.replace(u'"', u"\"\""_s);
    return u'"' + out + u'"';
}

// Stateless, so a character cut off at the end shows as a replacement instead of vanishing.
QString decodeWith(QStringDecoder::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// By the byte-order mark (UTF-8, UTF-16), else from the 8-bit code page.
QString decode(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3)); // the decoder's own UTF-8 path is slower
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringDecoder::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringDecoder::Utf16BE, bytes.sliced(2));
    return CodePage::decode(bytes);
}

std::optional<QChar> detectDelimiter(QStringView text)
{
    CsvReader lines(text, std::nullopt, {}); // fields are not asked for
    lines.next();
    const QString first = lines.line().toString();
    return CsvDelimiter::detect(first, lines.next() ? lines.line() : QStringView());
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
    FileReplace::replace(fileName, toBytes(records));
}

void CsvText::fromBytes(Table &table, QByteArrayView bytes, std::optional<QChar> delimiter)
{
    const QString text = decode(bytes);
    if (text.isEmpty())
        throw VarnelError(ErrorText::kFileIsEmpty);
    if (!delimiter)
        delimiter = detectDelimiter(text);

    table.beginRebuild();
    // Fields point into text the table holds: no allocation each. Those whose quotes had to be
    // undone are copied into it as well.
    table.holdText(text);
    CsvReader lines(text, delimiter, [&table](QStringView built) { return table.keepText(built); });
    int rows = 0;
    qsizetype tooLarge = -1;
    while (rows < kMaxInt && lines.next()) {
        const std::vector<QStringView> &fields = lines.fields();
        const auto large = std::find_if(fields.begin(), fields.end(), [](QStringView field) {
            return field.size() > kMaxCellChars;
        });
        if (large != fields.end()) {
            tooLarge = large - fields.begin();
            break;
        }
        // Grown line by line, never shrunk on the way, so the current row moves only if the
        // table ends up shorter than it was.
        if (rows >= table.rows())
            table.setRows(rows + 1);
        if (qsizetype(fields.size()) > table.cols())
            table.setCols(static_cast<int>(std::min<qsizetype>(fields.size(), kMaxInt)));
        table.setRowViews(rows++, fields);
    }
    table.setRows(rows);
    table.endRebuild();
    if (tooLarge >= 0)
        throw VarnelError(VarnelError::format(
            kCellTooLarge, {QString::number(rows + 1), QString::number(tooLarge + 1),
                            QString::number(kMaxCellChars / 1024)}));
}

void CsvText::load(Table &table, const QString &fileName, std::optional<QChar> delimiter)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw VarnelError(VarnelError::format(ErrorText::kCannotOpen,
                                              {fileName, SystemReason::of(file.errorString())}));
    fromBytes(table, file.readAll(), delimiter);
}
