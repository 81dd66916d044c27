/*
 * Turns a broker fault or a settings problem into the operator's text. It picks a message holder
 * name and looks that name up in the catalogue when called, so the current language is used; None
 * gives empty text in both functions.
 */
#include "mqtt/MqttMessages.h"

#include "i18n/MessageCatalogue.h"

using namespace Qt::StringLiterals;

namespace MqttMessages {

namespace {

// Maps each fault to its holder name. None, and any value the switch does not name, yields an
// empty view, which fault() treats as "no message".
QStringView holder(MqttFault fault)
{
    switch (fault) {
    case MqttFault::Unreachable:
        return u"lblstrMqttUnreachable";
    case MqttFault::TlsRefused:
        return u"lblstrMqttTls";
    case MqttFault::LoginRefused:
        return u"lblstrMqttLogin";
    case MqttFault::Refused:
        return u"lblstrMqttRefused";
    case MqttFault::Closed:
        return u"lblstrMqttClosed";
    case MqttFault::Slow:
        return u"lblstrMqttSlow";
    case MqttFault::None:
        break;
    }
    return {};
}

} // namespace

QString fault(const MessageCatalogue &messages, MqttFault fault, const QString &broker)
{
    const QStringView name = holder(fault);
    // The broker is appended directly after the holder's text, so that text must supply any
    // separator: Slow with broker "h:1883" gives text("lblstrMqttSlow") + "h:1883".
    return name.isEmpty() ? QString() : messages.text(name) + broker;
}

QString problem(const MessageCatalogue &messages, MqttSettings::Problem problem)
{
    switch (problem) {
    case MqttSettings::Problem::Site:
        return messages.text(u"lblstrMqttSiteBad");
    case MqttSettings::Problem::Prefix:
        return messages.text(u"lblstrMqttPrefixBad");
    case MqttSettings::Problem::Host:
        return messages.text(u"lblstrMqttHostMissing");
    case MqttSettings::Problem::None:
        break;
    }
    return {};
}

} // namespace MqttMessages
