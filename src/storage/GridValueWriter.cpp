/*
 * Builds a Grid table file in a growing byte buffer as records of named properties, each value
 * tagged as GridValueReader expects. Each value asks room for the size of its largest form, writes
 * into that space, then advances by the bytes it used. grow enlarges the buffer geometrically.
 * take hands over the buffer trimmed to the written size and leaves the writer empty.
 */
#include "storage/GridValueWriter.h"

#include "storage/GridColors.h"
#include "storage/GridValueTag.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Files under 64 KiB never need a second allocation.
constexpr qsizetype kFirstRoom = 64 * 1024;

struct Utf8Result
{
    char *end;
    bool ascii; // every byte below 0x80
};

// As QString::toUtf8, which files written so far were made with: a surrogate without its
// partner becomes '?'. The library's encoder writes U+FFFD there instead, so it cannot be used.
Utf8Result toUtf8(QStringView text, char *out)
{
    bool ascii = true;
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at < end) {
        const char32_t c = *at++;
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        // Code points below U+0800 take two bytes: 'é' (U+00E9) becomes C3 A9.
        if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && at < end && QChar::isLowSurrogate(*at)) {
            // A valid surrogate pair becomes one four-byte sequence: U+1F600 becomes F0 9F 98 80.
            const char32_t code = QChar::surrogateToUcs4(static_cast<char16_t>(c), *at++);
            *out++ = static_cast<char>(0xF0 | (code >> 18));
            *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *out++ = '?';
            // '?' is an ASCII byte, so continue leaves ascii true for it.
            continue;
        }
        // Reached only after a multi-byte sequence was written.
        ascii = false;
    }
    return {out, ascii};
}

} // namespace

void GridValueWriter::grow(qsizetype count)
{
    // Grows to the largest of the needed size, double the current size and 64 KiB, so a long run
    // of writes costs amortized constant time per byte.
    m_out.resize(std::max({m_size + count, 2 * m_out.size(), kFirstRoom}));
    // The pointer is refreshed because resize may move the data.
    m_data = m_out.data();
}

QByteArray GridValueWriter::take()
{
    // Trims the spare room that grow added. The writer then holds nothing until its buffer grows
    // again.
    m_out.resize(m_size);
    m_size = 0;
    m_data = nullptr;
    return std::exchange(m_out, QByteArray());
}

void GridValueWriter::int32(qint32 value)
{
    qToLittleEndian(value, room(4));
    advance(4);
}

void GridValueWriter::shortString(QByteArrayView text)
{
    // Names and identifiers are far shorter; the cap only keeps a stray one from breaking the file.
    const QByteArrayView capped = text.first(std::min<qsizetype>(text.size(), 255));
    // The length byte holds 0 to 255, matching readShortString.
    byte(static_cast<quint8>(capped.size()));
    append(capped);
}

void GridValueWriter::integer(qint32 value)
{
    // Room is asked for the largest form, a tag plus four bytes. The smallest form that fits is
    // then chosen: 100 takes 2 bytes, 1000 takes 3 and 70000 takes 5.
    char *out = room(5);
    if (value >= -128 && value <= 127) {
        out[0] = static_cast<char>(GridValueTag::kInt8);
        out[1] = static_cast<char>(value);
        advance(2);
    } else if (value >= -32768 && value <= 32767) {
        out[0] = static_cast<char>(GridValueTag::kInt16);
        qToLittleEndian(static_cast<qint16>(value), out + 1);
        advance(3);
    } else {
        out[0] = static_cast<char>(GridValueTag::kInt32);
        qToLittleEndian(value, out + 1);
        advance(5);
    }
}

void GridValueWriter::string(QStringView text)
{
    // Tag and length take at most five bytes; a UTF-16 unit at most three in UTF-8.
    constexpr qsizetype kHead = 5;
    const qsizetype units = text.size();
    // The UTF-8 is written first at out + kHead, and its size picks the form. "abc" is 3 bytes,
    // below 6, so it goes out as a short string. Text of three-byte characters goes out as UTF-16.
    // An empty text meets 0 >= 0 and is written as UTF-16 with zero units.
    char *const out = room(kHead + 3 * units);
    const Utf8Result utf8 = toUtf8(text, out + kHead);
    const qsizetype size = utf8.end - (out + kHead);
    if (size >= 2 * units) {
        out[0] = static_cast<char>(GridValueTag::kUtf16String);
        qToLittleEndian(static_cast<qint32>(units), out + 1);
        if (units > 0) // an empty view may have no characters to point at
            qToLittleEndian<char16_t>(text.utf16(), units, out + kHead);
        advance(kHead + 2 * units);
    } else if (utf8.ascii && size <= 255) {
        out[0] = static_cast<char>(GridValueTag::kString);
        out[1] = static_cast<char>(size);
        // memmove is used because the bytes move three places left within the same buffer.
        std::memmove(out + 2, out + kHead, size);
        advance(2 + size);
    } else {
        // ASCII longer than 255 bytes, or non-ASCII text whose UTF-8 is shorter than twice its
        // units, keeps its UTF-8 where it was written, behind a four-byte length.
        out[0] =
            static_cast<char>(utf8.ascii ? GridValueTag::kLongString : GridValueTag::kUtf8String);
        qToLittleEndian(static_cast<qint32>(size), out + 1);
        advance(kHead + size);
    }
}

void GridValueWriter::beginRecord(QByteArrayView className)
{
    // Writes what readRecord reads at the start of a record: the signature, the class name and an
    // empty object name.
    append("TPF0");
    shortString(className);
    byte(0); // object name: always empty
}

void GridValueWriter::endRecord()
{
    // These two zero bytes match the empty name that ends readRecord's property loop and the zero
    // byte it checks after that loop.
    byte(0); // end of properties
    byte(0); // end of contained objects
}

void GridValueWriter::integerProperty(QByteArrayView name, qint32 value)
{
    shortString(name);
    integer(value);
}

void GridValueWriter::stringProperty(QByteArrayView name, QStringView text)
{
    shortString(name);
    string(text);
}

void GridValueWriter::booleanProperty(QByteArrayView name, bool value)
{
    shortString(name);
    byte(value ? GridValueTag::kTrue : GridValueTag::kFalse);
}

void GridValueWriter::identifierProperty(QByteArrayView name, const QString &identifier)
{
    shortString(name);
    byte(GridValueTag::kIdent);
    // toLatin1 turns any character outside Latin-1 into '?'.
    shortString(identifier.toLatin1());
}

void GridValueWriter::setProperty(QByteArrayView name, const QStringList &members)
{
    shortString(name);
    // The members end with an empty short string, the single 0 byte where readSet stops.
    byte(GridValueTag::kSet);
    for (const QString &member : members)
        shortString(member.toLatin1());
    byte(0);
}

void GridValueWriter::colorProperty(QByteArrayView name, qint32 color)
{
    // A colour with a name goes out as that identifier, so clRed's value is written as "clRed".
    // Any other colour is written as a plain integer.
    const QByteArrayView colorName = GridColors::nameOf(color);
    if (colorName.isEmpty()) {
        integerProperty(name, color);
        return;
    }
    shortString(name);
    byte(GridValueTag::kIdent);
    shortString(colorName);
}
