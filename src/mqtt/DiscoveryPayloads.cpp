/*
 * Builds discovery messages, each a config topic under the fixed discovery prefix plus a compact
 * JSON body. common() gives every entity its name, one value used as both unique_id and object_id,
 * a state topic, the availability topic prefix/site/online with "true"/"false" payloads, and one
 * device record shared by the whole site. siteSensors reads prefix/site/state, deviceSensors reads
 * prefix/site/device/<phone>, and removeDevice sends empty bodies to the same two topics that
 * deviceSensors uses.
 */
#include "mqtt/DiscoveryPayloads.h"

#include "mqtt/TopicName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString kDiscoveryPrefix = u"homeassistant"_s;

struct Count
{
    const char16_t *key;
    const char16_t *name;
};

constexpr Count kCounts[] = {
    {u"devices", u"Devices"},
    {u"comm_problems", u"Communication problems"},
    {u"battery_problems", u"Battery problems"},
};

} // namespace

// Every object id starts with m_siteId, so entities of sites whose ids differ never share an id.
DiscoveryPayloads::DiscoveryPayloads(const QString &prefix, const QString &site)
    : m_base(prefix + u'/' + site)
    , m_site(site)
    , m_siteId(u"varnel_"_s + TopicName::objectId(site))
{
}

QJsonObject DiscoveryPayloads::common(const QString &name, const QString &objectId,
                                      const QString &stateTopic) const
{
    return {
        {u"name"_s, name},
        {u"unique_id"_s, objectId},
        {u"object_id"_s, objectId},
        {u"state_topic"_s, stateTopic},
        {u"availability_topic"_s, m_base + u"/online"_s},
        {u"payload_available"_s, u"true"_s},
        {u"payload_not_available"_s, u"false"_s},
        {u"device"_s, QJsonObject{{u"identifiers"_s, QJsonArray{m_siteId}},
                                  {u"name"_s, m_site},
                                  {u"manufacturer"_s, u"Varnel"_s},
                                  {u"model"_s, u"Emergency lighting console"_s}}},
    };
}

DiscoveryPayloads::Message DiscoveryPayloads::entity(const QString &component,
                                                     const QString &objectId,
                                                     const QJsonObject &config) const
{
    // For example, component "sensor" and id "<siteId>_devices" give
    // "homeassistant/sensor/<siteId>_devices/config".
    const QString topic = kDiscoveryPrefix + u'/' + component + u'/' + objectId + u"/config"_s;
    // An empty config becomes an empty payload rather than "{}"; removeDevice relies on this to
    // delete entities.
    return {topic.toUtf8(),
            config.isEmpty() ? QByteArray() : QJsonDocument(config).toJson(QJsonDocument::Compact)};
}

QList<DiscoveryPayloads::Message> DiscoveryPayloads::siteSensors() const
{
    QList<Message> messages;
    // One sensor for each row of kCounts. For key "devices" the template is "{{ value_json.devices
    // }}", which reads that field from the site state JSON.
    for (const Count &count : kCounts) {
        const QString key = QString::fromUtf16(count.key);
        const QString id = m_siteId + u'_' + key;
        QJsonObject config = common(QString::fromUtf16(count.name), id, m_base + u"/state"_s);
        config.insert(u"value_template"_s, u"{{ value_json.%1 }}"_s.arg(key));
        config.insert(u"state_class"_s, u"measurement"_s);
        messages.append(entity(u"sensor"_s, id, config));
    }
    // From the boolean, not the status text: that is in the operator's language.
    const QString gsmId = m_siteId + u"_gsm"_s;
    QJsonObject gsm = common(u"GSM"_s, gsmId, m_base + u"/state"_s);
    gsm.insert(u"device_class"_s, u"connectivity"_s);
    gsm.insert(u"value_template"_s, u"{{ 'ON' if value_json.gsm_ready else 'OFF' }}"_s);
    messages.append(entity(u"binary_sensor"_s, gsmId, gsm));
    return messages;
}

QList<DiscoveryPayloads::Message> DiscoveryPayloads::deviceSensors(const QString &name,
                                                                   const QString &phone) const
{
    // Both per-device sensors read one topic and pick different boolean fields from it.
    const QString stateTopic = m_base + u"/device/"_s + phone;
    QJsonObject comm =
        common(name + u" communication"_s, m_siteId + u'_' + phone + u"_comm"_s, stateTopic);
    comm.insert(u"device_class"_s, u"problem"_s);
    comm.insert(u"value_template"_s, u"{{ 'ON' if value_json.comm_problem else 'OFF' }}"_s);
    QJsonObject battery =
        common(name + u" battery"_s, m_siteId + u'_' + phone + u"_battery"_s, stateTopic);
    battery.insert(u"device_class"_s, u"battery"_s);
    battery.insert(u"value_template"_s, u"{{ 'ON' if value_json.battery_low else 'OFF' }}"_s);
    // These ids must stay identical to the ones in removeDevice, or removal would target topics
    // that were never configured.
    return {entity(u"binary_sensor"_s, m_siteId + u'_' + phone + u"_comm"_s, comm),
            entity(u"binary_sensor"_s, m_siteId + u'_' + phone + u"_battery"_s, battery)};
}

QList<DiscoveryPayloads::Message> DiscoveryPayloads::removeDevice(const QString &phone) const
{
    return {entity(u"binary_sensor"_s, m_siteId + u'_' + phone + u"_comm"_s, {}),
            entity(u"binary_sensor"_s, m_siteId + u'_' + phone + u"_battery"_s, {})};
}
