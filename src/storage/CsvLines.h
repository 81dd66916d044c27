#pragma once

#include <QByteArrayView>
#include <QStringList>

// The lines of comma-separated text: decoded by its byte-order mark (UTF-8, UTF-16) or else
// from the 8-bit code page, split at CR, LF or CR LF, and a line with an odd number of double
// quotes joined with the next (by CR LF) until the quotes pair up.
class CsvLines
{
public:
    static QString decode(QByteArrayView bytes);
    static QStringList split(const QString &text);
};
