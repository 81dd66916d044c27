#include "storage/GridValueWriter.h"

#include "storage/GridColors.h"
#include "storage/GridValueTag.h"

#include <QtEndian>

#include <algorithm>

GridValueWriter::GridValueWriter(QByteArray &out)
    : m_out(out)
{
}

void GridValueWriter::byte(quint8 value)
{
    m_out.append(static_cast<char>(value));
}

void GridValueWriter::int16(qint16 value)
{
    char data[2];
    qToLittleEndian(value, data);
    m_out.append(data, 2);
}

void GridValueWriter::int32(qint32 value)
{
    char data[4];
    qToLittleEndian(value, data);
    m_out.append(data, 4);
}

void GridValueWriter::shortString(QByteArrayView text)
{
    // Names and identifiers are far shorter; the cap only keeps a stray one from breaking the file.
    const QByteArrayView capped = text.first(std::min<qsizetype>(text.size(), 255));
    byte(static_cast<quint8>(capped.size()));
    m_out.append(capped);
}

void GridValueWriter::integer(qint32 value)
{
    if (value >= -128 && value <= 127) {
        byte(GridValueTag::kInt8);
        byte(static_cast<quint8>(static_cast<qint8>(value)));
    } else if (value >= -32768 && value <= 32767) {
        byte(GridValueTag::kInt16);
        int16(static_cast<qint16>(value));
    } else {
        byte(GridValueTag::kInt32);
        int32(value);
    }
}

void GridValueWriter::string(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() < 2 * text.size()) {
        const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            byte(GridValueTag::kUtf8String);
            int32(static_cast<qint32>(utf8.size()));
        } else if (utf8.size() <= 255) {
            byte(GridValueTag::kString);
            byte(static_cast<quint8>(utf8.size()));
        } else {
            byte(GridValueTag::kLongString);
            int32(static_cast<qint32>(utf8.size()));
        }
        m_out.append(utf8);
        return;
    }
    byte(GridValueTag::kUtf16String);
    int32(static_cast<qint32>(text.size()));
    const qsizetype at = m_out.size();
    m_out.resize(at + 2 * text.size());
    qToLittleEndian<char16_t>(text.utf16(), text.size(), m_out.data() + at);
}

void GridValueWriter::beginRecord(QByteArrayView className)
{
    m_out.append("TPF0");
    shortString(className);
    byte(0); // object name: always empty
}

void GridValueWriter::endRecord()
{
    byte(0); // end of properties
    byte(0); // end of contained objects
}

void GridValueWriter::integerProperty(QByteArrayView name, qint32 value)
{
    shortString(name);
    integer(value);
}

void GridValueWriter::stringProperty(QByteArrayView name, const QString &text)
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
    shortString(identifier.toLatin1());
}

void GridValueWriter::setProperty(QByteArrayView name, const QStringList &members)
{
    shortString(name);
    byte(GridValueTag::kSet);
    for (const QString &member : members)
        shortString(member.toLatin1());
    byte(0);
}

void GridValueWriter::colorProperty(QByteArrayView name, qint32 color)
{
    const QByteArrayView colorName = GridColors::nameOf(color);
    if (colorName.isEmpty()) {
        integerProperty(name, color);
        return;
    }
    shortString(name);
    byte(GridValueTag::kIdent);
    shortString(colorName);
}
