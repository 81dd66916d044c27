/*
 * Reads and writes the [Mqtt] section of the settings file, and derives the connection, the site's
 * topic level and the first problem to correct. read keeps a value only when it passes its range
 * or form check and otherwise leaves the struct's default. write stores every field as held, one
 * key at a time.
 */
#include "mqtt/MqttSettings.h"

#include "config/IniFile.h"
#include "mqtt/TopicName.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kSection = u"Mqtt";

// Empty text and text longer than kMaxText (255) characters both fall back to defaultValue, so a
// 256-character host reads as empty.
QString boundedText(const IniFile &file, QStringView key, const QString &defaultValue = {})
{
    const QString text = file.readText(kSection, key);
    return text.isEmpty() || text.size() > MqttSettings::kMaxText ? defaultValue : text;
}

} // namespace

MqttSettings MqttSettings::read(const IniFile &file)
{
    MqttSettings s;
    s.enabled = file.readBool(kSection, u"Enabled", false);
    s.host = boundedText(file, u"Host");
    s.tls = file.readBool(kSection, u"Tls", false);
    const qint32 port = file.readInteger(kSection, u"Port", 0);
    // A missing, zero, negative or over-65535 port takes the default for the TLS choice read just
    // above, so Tls must be read first: Port=0 with Tls=true gives 8883.
    s.port = port > 0 && port <= 65535 ? quint16(port) : (s.tls ? kDefaultTlsPort : kDefaultPort);
    s.caFile = boundedText(file, u"CaFile");
    s.user = boundedText(file, u"User");
    s.clientId = boundedText(file, u"ClientId");
    const QString prefix = file.readText(kSection, u"Prefix");
    // An invalid prefix keeps the default "varnel".
    if (TopicName::isPrefix(prefix))
        s.prefix = prefix;
    // Kept at most one character past kMaxSite, so a value that was too long still reads as too
    // long rather than as a shortened site.
    s.site = file.readText(kSection, u"Site").left(TopicName::kMaxSite + 1);
    s.homeAssistant = file.readBool(kSection, u"HomeAssistant", false);
    // A KeepAlive outside 5..3600 seconds keeps the default of 60.
    const qint32 keepAlive = file.readInteger(kSection, u"KeepAlive", s.keepAlive);
    if (keepAlive >= kMinKeepAlive && keepAlive <= kMaxKeepAlive)
        s.keepAlive = keepAlive;
    // Only the exact text "5" selects version 5; anything else, including a missing key, reads as
    // 3.1.1.
    s.protocol = file.readText(kSection, u"Protocol") == u"5" ? Protocol::V5 : Protocol::V311;
    return s;
}

void MqttSettings::write(IniFile &file) const
{
    file.writeBool(kSection, u"Enabled", enabled);
    file.writeText(kSection, u"Host", host);
    file.writeInteger(kSection, u"Port", port);
    file.writeBool(kSection, u"Tls", tls);
    file.writeText(kSection, u"CaFile", caFile);
    file.writeText(kSection, u"User", user);
    file.writeText(kSection, u"ClientId", clientId);
    file.writeText(kSection, u"Prefix", prefix);
    file.writeText(kSection, u"Site", site);
    file.writeBool(kSection, u"HomeAssistant", homeAssistant);
    file.writeInteger(kSection, u"KeepAlive", keepAlive);
    file.writeText(kSection, u"Protocol", protocol == Protocol::V5 ? u"5"_s : u"3.1.1"_s);
}

MqttConnection MqttSettings::connection(const QString &password) const
{
    MqttConnection c;
    c.host = host.trimmed();
    c.port = port;
    c.tls = tls;
    c.caFile = caFile;
    c.user = user;
    // Without a user no password is passed, even if one is stored.
    c.password = user.isEmpty() ? QString() : password;
    c.clientId = clientId;
    c.keepAlive = keepAlive;
    c.protocolV5 = protocol == Protocol::V5;
    return c;
}

QString MqttSettings::siteLevel(const QString &siteName) const
{
    return site.isEmpty() ? TopicName::siteLevel(siteName) : site;
}

MqttSettings::Problem MqttSettings::problem() const
{
    // Checked in this order, so only the first failing value is reported. An empty site is valid,
    // since siteLevel then derives it, and a missing host matters only while publishing is
    // enabled.
    if (!site.isEmpty() && !TopicName::isLevel(site))
        return Problem::Site;
    if (!TopicName::isPrefix(prefix))
        return Problem::Prefix;
    if (enabled && host.trimmed().isEmpty())
        return Problem::Host;
    return Problem::None;
}
