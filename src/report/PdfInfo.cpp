/*
 * Builds the bytes appended to a finished PDF to give it an information dictionary, once its
 * trailer checks out. updateFor reads the last trailer for the object count, the root reference
 * and the previous cross-reference offset. It then writes one new object numbered with the old
 * /Size, a cross-reference section for it, and a trailer whose /Prev points back to the writer's
 * table.
 */
#include "report/PdfInfo.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A text string as UTF-16 with its byte-order mark, in hexadecimal: any character and no
// escaping.
QByteArray textString(const QString &text)
{
    // Each UTF-16 code unit becomes four uppercase hex digits, and a surrogate pair stays as two
    // units: "é" (U+00E9) gives <FEFF00E9>.
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

} // namespace

QByteArray PdfInfo::updateFor(QByteArrayView tail, qint64 size) const
{
    // Only the last trailer counts; the writer puts /Size and /Root in it and the offset of its
    // cross-reference table after "startxref".
    const qsizetype trailer = tail.lastIndexOf(QByteArrayView("trailer"));
    if (trailer < 0)
        return {};
    static const QRegularExpression kTrailer(
        uR"(^trailer\s*<<(?=[\s\S]*?/Size\s+(\d+))(?=[\s\S]*?/Root\s+(\d+\s+\d+\s+R))[\s\S]*?>>\s*startxref\s+(\d+)\s+%%EOF\s*$)"_s);
    const QRegularExpressionMatch match = kTrailer.match(QString::fromLatin1(tail.sliced(trailer)));
    if (!match.hasMatch())
        return {};
    bool sizeRead = false;
    const qint64 objects = match.captured(1).toLongLong(&sizeRead);
    // A /Size of 0, or one that does not parse, leaves the PDF untouched, just like a trailer that
    // does not match.
    if (!sizeRead || objects <= 0)
        return {};

    // A newline is added only when the file does not already end in one. The object's offset
    // counts it, because a cross-reference offset must point at the first byte of "N 0 obj".
    QByteArray out = tail.endsWith('\n') ? QByteArray() : QByteArray("\n");
    const qint64 object = size + out.size();
    const QDateTime made = QDateTime::fromSecsSinceEpoch(created, Qt::UTC);
    out += QByteArray::number(objects) + " 0 obj\n<<\n";
    const std::pair<const char *, const QString *> entries[] = {
        {"/Title ", &title},       {"/Subject ", &subject}, {"/Author ", &author},
        {"/Keywords ", &keywords}, {"/Creator ", &creator}, {"/Producer ", &producer}};
    for (const auto &[key, value] : entries)
        out += key + textString(*value) + '\n';
    out += "/CreationDate (D:" + made.toString(u"yyyyMMddHHmmss"_s).toLatin1() + "Z)\n";
    out += ">>\nendobj\n";
    // The cross-reference section starts right after the new object, and the new startxref names
    // this offset.
    const qint64 xref = size + out.size();
    // The section first restates the free head entry, then gives one entry for the new object.
    // With /Size 12 the object is "12 0 obj" and the new trailer says /Size 13.
    out += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(objects) + " 1\n" +
           QByteArray::number(object).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(objects + 1) + "\n/Root " +
           match.captured(2).toLatin1() + "\n/Info " + QByteArray::number(objects) +
           " 0 R\n/Prev " + match.captured(3).toLatin1() + "\n>>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}
