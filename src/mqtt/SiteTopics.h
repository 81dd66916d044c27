#pragma once

#include <QByteArray>
#include <QString>

// The topics of one site: "<prefix>/<site>/online", ".../state", ".../event" and
// ".../device/<phone>".
class SiteTopics final
{
public:
    SiteTopics(const QString &prefix, const QString &site);

    const QString &prefix() const { return m_prefix; }
    const QString &site() const { return m_site; }
    QByteArray online() const { return m_base + "/online"; }
    QByteArray state() const { return m_base + "/state"; }
    QByteArray event() const { return m_base + "/event"; }
    // Nothing for a phone that cannot be one topic level.
    QByteArray device(const QString &phone) const;

private:
    QString m_prefix;
    QString m_site;
    QByteArray m_base;
};
