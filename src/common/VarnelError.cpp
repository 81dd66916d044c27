/*
 * Keeps a UTF-8 copy beside the message so what() returns a pointer that lives as long as the
 * error.
 */
#include "common/VarnelError.h"

VarnelError::VarnelError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

VarnelError::VarnelError(const HeldText &message)
    : VarnelError(message.text())
{
}

QString VarnelError::format(const HeldText &pattern, std::initializer_list<QString> args)
{
    return format(pattern.text(), args);
}

QString VarnelError::format(QStringView pattern, std::initializer_list<QString> args)
{
    QString out;
    out.reserve(pattern.size() + 64);
    auto next = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A % not followed by s or d, or left over once the arguments run out, is copied as it
        // stands.
        if (c == u'%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == u's' || pattern[i + 1] == u'd') && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
