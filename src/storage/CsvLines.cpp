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

QStringList CsvLines::split(const QString &text)
{
    QStringList lines;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    bool oddQuotes = false; // of the line being joined
    bool joining = false;
    while (pos < size) {
        qsizetype end = pos;
        qsizetype quotes = 0;
        while (end < size && text[end] != u'\r' && text[end] != u'\n') {
            if (text[end] == u'"')
                ++quotes;
            ++end;
        }
        const QStringView line = QStringView(text).sliced(pos, end - pos);
        if (joining) {
            lines.last().append(u"\r\n").append(line);
            oddQuotes = oddQuotes != (quotes % 2 == 1);
        } else {
            lines.append(line.toString());
            oddQuotes = quotes % 2 == 1;
        }
        joining = oddQuotes;
        if (end < size && text[end] == u'\r')
            ++end;
        if (end < size && text[end] == u'\n')
            ++end;
        pos = end;
    }
    return lines;
}
