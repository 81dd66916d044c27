#pragma once

#include <QByteArray>
#include <QString>

// The pieces of an Internet message that need encoding: a header value as RFC 2047 encoded
// words, the Date in RFC 5322 form, a body in base64 lines.
namespace MimeText {

// "=?UTF-8?B?...?=" words of at most 75 characters, folded onto continuation lines, never
// splitting a character; plain ASCII without specials stays as it is.
QByteArray encodedHeader(const QString &text);
// "Tue, 05 Mar 2024 14:07:00 +0000" for milliseconds since the epoch.
QByteArray date(qint64 msSinceEpoch);
// Base64 in lines of 76 characters, each ending in CRLF.
QByteArray base64Lines(const QByteArray &bytes);

} // namespace MimeText
