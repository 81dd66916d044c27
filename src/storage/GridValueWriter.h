#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Appends the records and tagged values of a Grid table file to a byte buffer, each integer
// and string with the smallest tag that holds it.
class GridValueWriter
{
public:
    explicit GridValueWriter(QByteArray &out);

    void beginRecord(QByteArrayView className);
    void endRecord();

    void integerProperty(QByteArrayView name, qint32 value);
    void stringProperty(QByteArrayView name, const QString &text);
    void booleanProperty(QByteArrayView name, bool value);
    void identifierProperty(QByteArrayView name, const QString &identifier);
    void setProperty(QByteArrayView name, const QStringList &members);
    void colorProperty(QByteArrayView name, qint32 color);

private:
    void shortString(QByteArrayView text);
    void byte(quint8 value);
    void int16(qint16 value);
    void int32(qint32 value);
    void integer(qint32 value);
    void string(const QString &text);

    QByteArray &m_out;
};
