#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstring>

// Writes the records and tagged values of a Grid table file into bytes of its own, each
// integer and string with the smallest tag that holds it. A full log is hundreds of thousands
// of small values: each goes straight into spare room at the end, grown in large steps.
class GridValueWriter final
{
public:
    void beginRecord(QByteArrayView className);
    void endRecord();

    void integerProperty(QByteArrayView name, qint32 value);
    void stringProperty(QByteArrayView name, QStringView text);
    void booleanProperty(QByteArrayView name, bool value);
    void identifierProperty(QByteArrayView name, const QString &identifier);
    void setProperty(QByteArrayView name, const QStringList &members);
    void colorProperty(QByteArrayView name, qint32 color);

    // What has been written; the writer starts again empty.
    QByteArray take();

private:
    // At least count bytes of room at the end; written ones are counted by advance. Inline:
    // called for nearly every byte written.
    char *room(qsizetype count)
    {
        if (m_out.size() - m_size < count)
            grow(count);
        return m_data + m_size;
    }
    void grow(qsizetype count);
    void advance(qsizetype count) { m_size += count; }
    void append(QByteArrayView bytes)
    {
        if (bytes.isEmpty()) // may point nowhere, which copying must not be given
            return;
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        advance(bytes.size());
    }
    void byte(quint8 value)
    {
        *room(1) = static_cast<char>(value);
        advance(1);
    }
    void shortString(QByteArrayView text);
    void int32(qint32 value);
    void integer(qint32 value);
    void string(QStringView text);

    QByteArray m_out;       // its size is the room; m_size the part written
    char *m_data = nullptr; // m_out's, kept apart so that writing need not ask for it
    qsizetype m_size = 0;
};
