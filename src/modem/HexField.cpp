/*
 * Parses hexadecimal fields from text or bytes through one template, with unit() turning each
 * character into a UTF-16 code unit; time() reads the 32-bit value as signed.
 */
#include "modem/HexField.h"

namespace HexField {

namespace {

char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename Field> quint32 parse(Field field)
{
    quint64 result = 0;
    for (const auto c : field) {
        const char16_t u = unit(c);
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else
            return 0;
        result = result * 16 + static_cast<quint64>(digit);
        // Checked after every digit, so a 64-bit result never wraps; "100000000" reaches
        // 0x100000000 and yields 0.
        if (result > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<quint32>(result);
}

} // namespace

quint32 value(QStringView field)
{
    return parse(field);
}

quint32 value(QByteArrayView field)
{
    return parse(field);
}

qint64 time(QStringView field)
{
    // "FFFFFFFF" gives -1, one second before 1970.
    return static_cast<qint32>(value(field));
}

qint64 time(QByteArrayView field)
{
    return static_cast<qint32>(value(field));
}

} // namespace HexField
