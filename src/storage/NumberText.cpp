/*
 * Recognises cell texts that are plain numbers and moves them between the file locale's separators
 * and the stored form. The file locale lives in one function-local static shared by the whole
 * process. Each NumberText copies its separators when built, so a later setFileLocale reaches only
 * objects built after it. The change tests run cheap contains checks before the full isPlainNumber
 * scan, and toStored and fromStored copy the text only when their test passes.
 */
#include "storage/NumberText.h"

using namespace Qt::StringLiterals;

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Most cells are names and events: turned away by their first character before any search.
bool mayBeNumber(QStringView text, QStringView decimal)
{
    return !text.isEmpty() &&
           (isDigit(text.front()) || text.front() == u'-' || text.startsWith(decimal));
}

QLocale &fileLocaleHeld()
{
    static QLocale locale = QLocale::system();
    return locale;
}

} // namespace

QLocale NumberText::fileLocale()
{
    return fileLocaleHeld();
}

void NumberText::setFileLocale(const QLocale &locale)
{
    fileLocaleHeld() = locale;
}

NumberText::NumberText(const QLocale &locale)
    : m_decimal(locale.decimalPoint())
    , m_group(locale.groupSeparator())
{
}

bool NumberText::isPlainNumber(QStringView text, QStringView decimal, QStringView group)
{
    if (!mayBeNumber(text, decimal))
        return false;
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    bool anyDigit = false;
    bool seenDecimal = false;
    // Take "," as decimal and "." as group, and the text "1.234,5". The group after "1" sets the
    // count to 0, and three digits raise it to 3. The decimal then passes, since 3 is not below 3,
    // and resets the count to -1. The text ends after "5" with a digit seen, so the result is
    // true. "1.5" ends with a count of 1, and "1.2.2024" meets its second group at 1, so both are
    // false.
    int digitsSinceGroup = -1; // -1: no thousand separator seen yet
    while (i < text.size()) {
        const QStringView rest = text.sliced(i);
        if (isDigit(rest.front())) {
            anyDigit = true;
            if (digitsSinceGroup >= 0)
                ++digitsSinceGroup;
            ++i;
        } else if (!seenDecimal && !decimal.isEmpty() && rest.startsWith(decimal)) {
            if (digitsSinceGroup >= 0 && digitsSinceGroup < 3)
                return false;
            seenDecimal = true;
            digitsSinceGroup = -1;
            i += decimal.size();
        } else if (!seenDecimal && !group.isEmpty() && rest.startsWith(group)) {
            if (!anyDigit || (digitsSinceGroup >= 0 && digitsSinceGroup < 3))
                return false;
            digitsSinceGroup = 0;
            i += group.size();
        } else {
            return false;
        }
    }
    return anyDigit && (digitsSinceGroup < 0 || digitsSinceGroup >= 3);
}

bool NumberText::changesOnSave(QStringView text) const
{
    return mayBeNumber(text, m_decimal) &&
           ((!m_group.isEmpty() && text.contains(m_group)) ||
            (m_decimal != u"." && text.contains(m_decimal))) &&
           isPlainNumber(text, m_decimal, m_group);
}

QString NumberText::toStored(const QString &text) const
{
    if (!changesOnSave(text))
        return text;
    QString stored = text;
    if (!m_group.isEmpty())
        stored.remove(m_group);
    if (m_decimal != u".")
        stored.replace(m_decimal, u"."_s);
    return stored;
}

bool NumberText::changesOnLoad(QStringView text) const
{
    // Stored text is checked with "." and ","; under a locale with "," as decimal, "3.5" loads as
    // "3,5".
    return m_decimal != u"." && text.contains(u'.') && isPlainNumber(text, u".", u",");
}

QString NumberText::fromStored(const QString &text) const
{
    if (!changesOnLoad(text))
        return text;
    QString loaded = text;
    loaded.replace(u'.', m_decimal);
    return loaded;
}
