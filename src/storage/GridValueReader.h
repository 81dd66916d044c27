#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>

#include <cstring>
#include <functional>

// Property and identifier names are short literals: compared inline rather than through the
// library's general comparison, since a file holds several of them per cell.
template <qsizetype N> bool isName(QByteArrayView name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

// Reads the tagged values of a Grid table file from a byte buffer. Every length is checked
// against the bytes that remain before anything is allocated; running out of bytes throws
// "Stream read error", a value of the wrong kind "Invalid property value".
class GridValueReader final
{
public:
    explicit GridValueReader(QByteArrayView bytes);

    qsizetype remaining() const { return m_bytes.size() - m_pos; }

    // The "TPF0" signature and the optional flags byte (with its integer) that may follow it.
    void readSignature();
    quint8 readByte()
    {
        if (m_pos >= m_bytes.size())
            streamEnded();
        return static_cast<quint8>(m_bytes[m_pos++]);
    }
    QByteArrayView readShortString();

    qint32 readInteger();
    QString readString();
    // Gives room for at least the given number of characters.
    using Room = std::function<QChar *(qsizetype units)>;
    // A string value decoded straight into room, so a loader can keep it without a copy of its
    // own; returns the text written there.
    QStringView readStringInto(const Room &room);
    bool readBoolean();
    // An identifier; tags 8 and 9 read as "False" and "True".
    QByteArrayView readIdentifier();
    QList<QByteArrayView> readSet();
    qint32 readColor();

private:
    QByteArrayView take(qsizetype count)
    {
        if (count < 0 || count > remaining())
            streamEnded();
        const QByteArrayView part = m_bytes.sliced(m_pos, count);
        m_pos += count;
        return part;
    }
    [[noreturn]] static void streamEnded();
    qint32 readLength();
    qint32 readIntegerData(quint8 tag);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    // Decodes as QString::fromUtf8 does: every call on its own, a byte-order mark kept.
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                    QStringDecoder::Flag::ConvertInitialBom};
};
