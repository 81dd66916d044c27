#pragma once

#include <QStringView>

// Numeric fields of the modem packets: hexadecimal digits of either case, no prefix, read as a
// whole. Empty text, any other character, or more than 32 bits of value read as 0.
namespace HexField {

quint32 value(QStringView field);
// An 8-digit controller clock: a signed 32-bit Unix time, widened.
qint64 time(QStringView field);

} // namespace HexField
