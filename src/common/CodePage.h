#pragma once

#include <QByteArray>
#include <QString>

// The system's 8-bit code page: Windows-1251, the Bulgarian ANSI code page, on every platform.
// Protocol text, the trace file, language files and comma-separated text without a byte-order
// mark, and the 8-bit strings of the Grid table file all go through here.
namespace CodePage {

QString decode(QByteArrayView bytes);
// Appends the text of bytes to text, without a string of its own on the way.
void appendDecoded(QString &text, QByteArrayView bytes);
QByteArray encode(QStringView text);

} // namespace CodePage
