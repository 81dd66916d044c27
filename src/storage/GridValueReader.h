#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Reads the tagged values of a Grid table file from a byte buffer. Every length is checked
// against the bytes that remain before anything is allocated; running out of bytes throws
// "Stream read error", a value of the wrong kind "Invalid property value".
class GridValueReader
{
public:
    explicit GridValueReader(QByteArrayView bytes);

    qsizetype remaining() const { return m_bytes.size() - m_pos; }

    // The "TPF0" signature and the optional flags byte (with its integer) that may follow it.
    void readSignature();
    quint8 readByte();
    QByteArrayView readShortString();

    qint32 readInteger();
    QString readString();
    bool readBoolean();
    // An identifier; tags 8 and 9 read as "False" and "True".
    QByteArrayView readIdentifier();
    QList<QByteArrayView> readSet();
    qint32 readColor();

private:
    QByteArrayView take(qsizetype count);
    qint32 readLength();
    qint32 readIntegerData(quint8 tag);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};
