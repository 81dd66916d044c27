#pragma once

#include "mqtt/MqttFault.h"
#include "mqtt/MqttSettings.h"

#include <QString>

class MessageCatalogue;

// The operator's words for the broker's faults and for settings that cannot be kept, read from
// the message holders at the moment of use.
namespace MqttMessages {

// The fault's message with the broker it concerns ("host:port"); empty for MqttFault::None.
QString fault(const MessageCatalogue &messages, MqttFault fault, const QString &broker);
// Empty for MqttSettings::Problem::None.
QString problem(const MessageCatalogue &messages, MqttSettings::Problem problem);

} // namespace MqttMessages
