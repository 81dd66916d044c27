/*
 * Builds header values, the Date header and base64 bodies as bytes ready for a message. Printable
 * ASCII text passes unchanged; any other text becomes a chain of UTF-8 encoded words, each cut at
 * a character boundary.
 */
#include "alerts/MimeText.h"

#include <QDateTime>

#include <algorithm>

namespace MimeText {

namespace {

// 39 bytes make 52 base64 characters: a word of 64, a line of 73 after "Subject: ".
constexpr qsizetype kMaxWordData = 39;

bool plainAscii(const QString &text)
{
    // "=?" is refused because a receiver would take such text for an encoded word.
    return text.size() <= 900 &&
           std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; }) &&
           !text.contains(QStringLiteral("=?"));
}

// Where a UTF-8 sequence may be cut: not before a continuation byte.
qsizetype cutAt(const QByteArray &utf8, qsizetype from, qsizetype max)
{
    qsizetype end = std::min(utf8.size(), from + max);
    // Continuation bytes look like 10xxxxxx: if the byte at from + 39 is the second byte of "é",
    // end moves back by one, so "é" starts the next word whole.
    while (end < utf8.size() && end > from && (uchar(utf8[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

QByteArray encodedHeader(const QString &text)
{
    if (plainAscii(text))
        return text.toLatin1();
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    for (qsizetype at = 0; at < utf8.size();) {
        const qsizetype end = cutAt(utf8, at, kMaxWordData);
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(at, end - at).toBase64() + "?=";
        at = end;
    }
    return out;
}

QByteArray date(qint64 msSinceEpoch)
{
    static constexpr const char *kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr const char *kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC);
    const QDate d = t.date();
    // dayOfWeek runs 1 (Monday) to 7 and month 1 to 12, hence the minus one; 0 ms gives "Thu, 01
    // Jan 1970 00:00:00 +0000".
    return QByteArray(kDays[d.dayOfWeek() - 1]) + ", " +
           QByteArray::number(d.day()).rightJustified(2, '0') + ' ' + kMonths[d.month() - 1] + ' ' +
           QByteArray::number(d.year()) + ' ' +
           t.time().toString(QStringLiteral("HH:mm:ss")).toLatin1() + " +0000";
}

QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    // Two CRLF bytes per 76 characters is one byte per 38.
    out.reserve(encoded.size() + encoded.size() / 38 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        out += encoded.mid(at, 76) + "\r\n";
    return out;
}

} // namespace MimeText
