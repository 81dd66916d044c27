/*
 * Checks bare addresses character by character. The part after the last '@' must be a domain of
 * ASCII labels, and the part before it must be ASCII atom characters with single inner dots.
 * parseList applies this check to each part of a list.
 */
#include "alerts/MailAddress.h"

namespace MailAddress {

namespace {

bool atomChar(QChar c)
{
    if (c.unicode() >= 128)
        return false;
    if (c.isLetterOrNumber())
        return true;
    constexpr QStringView kSpecials = u"!#$%&'*+-/=?^_`{|}~.";
    return kSpecials.contains(c);
}

bool validDomain(QStringView domain)
{
    if (domain.isEmpty() || domain.size() > 253)
        return false;
    for (QStringView label : domain.split(u'.')) {
        // Empty labels catch "a..b", a leading dot and a trailing dot alike.
        if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (QChar c : label) {
            if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-')))
                return false;
        }
    }
    return true;
}

} // namespace

bool valid(QStringView address)
{
    if (address.size() > kMaxLength)
        return false;
    const qsizetype at = address.lastIndexOf(u'@');
    if (at <= 0 || at > 64)
        return false;
    const QStringView local = address.first(at);
    if (local.startsWith(u'.') || local.endsWith(u'.') || local.contains(u".."))
        return false;
    for (QChar c : local) {
        if (!atomChar(c))
            return false;
    }
    return validDomain(address.sliced(at + 1));
}

std::optional<QStringList> parseList(QStringView text, QString *bad)
{
    QStringList addresses;
    QString normalised = text.toString();
    normalised.replace(u';', u',');
    for (const QString &part : normalised.split(u',', Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (address.isEmpty())
            continue;
        // The 21st address counts as bad, so an over-long list fails as a whole; text made only of
        // separators and blanks gives an empty list, not nothing.
        if (!valid(address) || addresses.size() >= kMaxRecipients) {
            if (bad)
                *bad = address.left(kMaxLength);
            return std::nullopt;
        }
        addresses.append(address);
    }
    return addresses;
}

} // namespace MailAddress
