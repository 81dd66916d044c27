#pragma once

#include <QByteArrayView>
#include <QStringView>

// Numeric fields of the modem packets: hexadecimal digits of either case, no prefix, read as a
// whole. Empty text, any other character, or more than 32 bits of value read as 0. Fields may
// be read as received bytes or as text.
namespace HexField {

quint32 value(QStringView field);
quint32 value(QByteArrayView field);
// An 8-digit controller clock: a signed 32-bit Unix time, widened.
qint64 time(QStringView field);
qint64 time(QByteArrayView field);

} // namespace HexField
