/*
 * Builds a site's topic names from one base computed once: the prefix, a slash, then the site.
 */
#include "mqtt/SiteTopics.h"

#include "mqtt/TopicName.h"

SiteTopics::SiteTopics(const QString &prefix, const QString &site)
    : m_prefix(prefix)
    , m_site(site)
    , m_base((prefix + u'/' + site).toUtf8())
{
}

QByteArray SiteTopics::device(const QString &phone) const
{
    if (!TopicName::isLevel(phone))
        return {};
    return m_base + "/device/" + phone.toUtf8();
}
