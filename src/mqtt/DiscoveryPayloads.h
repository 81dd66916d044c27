#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QJsonObject;

// Home Assistant's discovery messages: the site as one device in Home Assistant with sensors
// for its counts and a binary sensor for its GSM link, and for each lamp a binary sensor for its
// communication problem and one for its battery, all reading the topics the console publishes
// anyway.
class DiscoveryPayloads final
{
public:
    struct Message
    {
        QByteArray topic;
        QByteArray payload; // empty: removes the entity
    };

    // prefix/site as the console's own topics use them.
    DiscoveryPayloads(const QString &prefix, const QString &site);

    QList<Message> siteSensors() const;
    QList<Message> deviceSensors(const QString &name, const QString &phone) const;
    QList<Message> removeDevice(const QString &phone) const;

private:
    Message entity(const QString &component, const QString &objectId,
                   const QJsonObject &config) const;
    QJsonObject common(const QString &name, const QString &objectId,
                       const QString &stateTopic) const;

    QString m_base; // prefix/site
    QString m_site;
    QString m_siteId;
};
