#include "modem/HexField.h"

namespace HexField {

quint32 value(QStringView field)
{
    quint64 result = 0;
    for (const QChar c : field) {
        const char16_t u = c.unicode();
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
        if (result > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<quint32>(result);
}

qint64 time(QStringView field)
{
    return static_cast<qint32>(value(field));
}

} // namespace HexField
