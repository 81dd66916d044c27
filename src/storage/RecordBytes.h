#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <zlib.h>

// The pieces of a length-and-checksum record file (the Event log journal, the follow-up book):
// little-endian 32-bit fields and the CRC-32 that guards each record.
namespace RecordBytes {

inline quint32 crcOf(QByteArrayView bytes)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size())));
}

inline void appendU32(QByteArray &out, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    out.append(le, 4);
}

inline quint32 u32At(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

} // namespace RecordBytes
