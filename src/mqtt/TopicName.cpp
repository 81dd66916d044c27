/*
 * Checks and makes topic levels. isLevel rejects text that is empty, too long or holds a forbidden
 * character, and isPrefix applies it to each slash-separated part. siteLevel repairs a name
 * instead of rejecting it, and objectId narrows text to ASCII identifier characters.
 */
#include "mqtt/TopicName.h"

#include <QCryptographicHash>
#include <QList>

using namespace Qt::StringLiterals;

namespace TopicName {

namespace {

bool forbidden(QChar c)
{
    return c == u'+' || c == u'#' || c == u'/' || c.category() == QChar::Other_Control ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c.isNull();
}

bool asciiIdChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'-';
}

} // namespace

bool isLevel(QStringView text, qsizetype maxLength)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (QChar c : text) {
        if (forbidden(c))
            return false;
    }
    return true;
}

bool isPrefix(QStringView text)
{
    if (text.isEmpty() || text.size() > kMaxPrefix)
        return false;
    // An empty part, as from "a//b" or from a leading or trailing slash, fails isLevel, so such a
    // prefix is refused.
    for (QStringView level : text.split(u'/')) {
        if (!isLevel(level, kMaxPrefix))
            return false;
    }
    return true;
}

QString siteLevel(QStringView siteName)
{
    // The name is cut before characters are replaced, so the level has at most kMaxSite
    // characters; "A+B" becomes "A-B".
    QString level = siteName.left(kMaxSite).toString();
    for (QChar &c : level) {
        if (forbidden(c))
            c = u'-';
    }
    level = level.trimmed();
    return level.isEmpty() ? u"varnel"_s : level;
}

QString objectId(QStringView text)
{
    QString id;
    bool changed = false;
    for (QChar c : text) {
        changed = changed || !asciiIdChar(c);
        id += asciiIdChar(c) ? c : u'_';
    }
    // Text made only of identifier characters is returned as it is; an empty text still gets the
    // digest suffix.
    if (!changed && !id.isEmpty())
        return id;
    // Names in Cyrillic would all become underscores: a digest of the name keeps them apart.
    const QByteArray digest =
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
    return id + u'_' + QString::fromLatin1(digest);
}

} // namespace TopicName
