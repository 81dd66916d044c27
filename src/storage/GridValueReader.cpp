/*
 * Decodes the tagged values of a Grid table file from a byte view, moving one position forward
 * through it. Each value read takes its tag byte first and then picks a decoding by that tag. A
 * string can be decoded into room the caller provides, so a loader keeps the text without copying
 * it again. Running out of bytes or meeting an unexpected tag throws a VarnelError, and the record
 * reader in GridTableFile adds the property name to it.
 */
#include "storage/GridValueReader.h"

#include "common/CodePage.h"
#include "common/VarnelError.h"
#include "storage/GridColors.h"
#include "storage/GridValueTag.h"

#include <QtEndian>

#include <algorithm>

namespace {

[[noreturn]] void invalidValue()
{
    throw VarnelError(ErrorText::kInvalidPropertyValue);
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Used only for the rarer decodes that must build a QString first. Copies it into room and returns
// a view of the copy.
QStringView copiedInto(const GridValueReader::Room &room, const QString &text)
{
    QChar *out = room(text.size());
    std::copy(text.cbegin(), text.cend(), out);
    return QStringView(out, text.size());
}

} // namespace

GridValueReader::GridValueReader(QByteArrayView bytes)
    : m_bytes(bytes)
{
}

void GridValueReader::streamEnded()
{
    throw VarnelError(ErrorText::kStreamRead);
}

void GridValueReader::readSignature()
{
    // A file shorter than four bytes makes take throw a stream read error before the name is
    // compared.
    if (!isName(take(4), "TPF0"))
        throw VarnelError(ErrorText::kInvalidStreamFormat);
    // A byte of 0xF0 or more right after the signature is a flags byte. If its low nibble has bit
    // 0x02 set, an integer follows, which is read and thrown away.
    if (remaining() > 0 && static_cast<quint8>(m_bytes[m_pos]) >= 0xF0) {
        const quint8 flags = readByte() & 0x0F;
        if (flags & 0x02)
            readInteger();
    }
}

// The length is one unsigned byte, so a short string holds 0 to 255 bytes. A zero length gives an
// empty view.
QByteArrayView GridValueReader::readShortString()
{
    return take(readByte());
}

qint32 GridValueReader::readLength()
{
    // The length is signed, so one with the top bit set is negative and take rejects it as a
    // stream read error.
    return qFromLittleEndian<qint32>(take(4).data());
}

qint32 GridValueReader::readIntegerData(quint8 tag)
{
    switch (tag) {
    case GridValueTag::kInt8:
        // The single byte is sign-extended: 0xFF reads as -1.
        return static_cast<qint8>(readByte());
    case GridValueTag::kInt16:
        return qFromLittleEndian<qint16>(take(2).data());
    case GridValueTag::kInt32:
        return qFromLittleEndian<qint32>(take(4).data());
    default:
        invalidValue();
    }
}

qint32 GridValueReader::readInteger()
{
    return readIntegerData(readByte());
}

// The room callback resizes text itself. Afterwards text is cut to what was written, because the
// room given for UTF-8 can be larger than the result.
QString GridValueReader::readString()
{
    QString text;
    const QStringView written = readStringInto([&text](qsizetype units) {
        text.resize(units);
        return text.data();
    });
    text.truncate(written.size());
    return text;
}

QStringView GridValueReader::readStringInto(const Room &room)
{
    const quint8 tag = readByte();
    switch (tag) {
    case GridValueTag::kString:
    case GridValueTag::kLongString: {
        // kString has a one-byte length and kLongString a four-byte one. Both hold code-page
        // bytes.
        const QByteArrayView bytes = take(tag == GridValueTag::kString ? readByte() : readLength());
        // ASCII is the same in the code page, and by far the common case.
        if (!isAscii(bytes))
            return copiedInto(room, CodePage::decode(bytes));
        // Pure ASCII maps each byte to the same character, so the room asked for is exactly the
        // byte count.
        QChar *out = room(bytes.size());
        std::transform(bytes.begin(), bytes.end(), out, [](char c) { return QLatin1Char(c); });
        return QStringView(out, bytes.size());
    }
    case GridValueTag::kUtf16String: {
        const qint32 units = readLength();
        // Checked before take and room, so units * 2 stays in range and room is never asked for
        // more than the remaining bytes can fill.
        if (units < 0 || units > remaining() / 2)
            throw VarnelError(ErrorText::kStreamRead);
        const QByteArrayView bytes = take(qsizetype(units) * 2);
        QChar *out = room(units);
        qFromLittleEndian<char16_t>(bytes.data(), units, out);
        return QStringView(out, units);
    }
    case GridValueTag::kUtf8String: {
        const QByteArrayView bytes = take(readLength());
        if (bytes.size() >= 3 && isName(bytes.first(3), "\xEF\xBB\xBF")) {
            // QString::fromUtf8 treats a leading byte-order mark its own way when invalid
            // bytes follow; such a text is rare enough to take that path.
            return copiedInto(room, QString::fromUtf8(bytes));
        }
        // requiredSpace gives an upper bound, and the view is cut to the characters actually
        // written.
        QChar *out = room(m_utf8.requiredSpace(bytes.size()));
        return QStringView(out, m_utf8.appendToBuffer(out, bytes) - out);
    }
    default:
        invalidValue();
    }
}

QByteArrayView GridValueReader::readIdentifier()
{
    switch (readByte()) {
    case GridValueTag::kIdent:
        return readShortString();
    case GridValueTag::kFalse:
        return "False";
    case GridValueTag::kTrue:
        return "True";
    default:
        invalidValue();
    }
}

bool GridValueReader::readBoolean()
{
    // Tags 8 and 9 are what writers use; only an identifier needs its name compared.
    if (remaining() > 0) {
        const auto tag = static_cast<quint8>(m_bytes[m_pos]);
        if (tag == GridValueTag::kFalse || tag == GridValueTag::kTrue) {
            ++m_pos;
            return tag == GridValueTag::kTrue;
        }
    }
    // Any other tag goes through readIdentifier, so identifiers spelled "TRUE" or "false" are
    // accepted too.
    const QByteArrayView name = readIdentifier();
    if (name.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (name.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    invalidValue();
}

QList<QByteArrayView> GridValueReader::readSet()
{
    // After the tag come member names as short strings, ended by an empty one. Members "fsBold"
    // and "fsItalic" read as a list of two views into the buffer.
    if (readByte() != GridValueTag::kSet)
        invalidValue();
    QList<QByteArrayView> members;
    for (QByteArrayView member = readShortString(); !member.isEmpty(); member = readShortString())
        members.append(member);
    return members;
}

qint32 GridValueReader::readColor()
{
    // A colour is either an integer of any width or a colour identifier. An unknown identifier is
    // an invalid property value.
    const quint8 tag = readByte();
    if (tag != GridValueTag::kIdent)
        return readIntegerData(tag);
    const std::optional<qint32> value = GridColors::valueOf(readShortString());
    if (!value)
        invalidValue();
    return *value;
}
