#pragma once

#include "mqtt/MqttConnection.h"

#include <QString>
#include <QStringView>

class IniFile;

// The broker the console publishes to, as the section [Mqtt] of the settings file keeps it.
// The password is not among them: it is kept where the alert password is, never in the file.
struct MqttSettings
{
    static constexpr quint16 kDefaultPort = 1883;
    static constexpr quint16 kDefaultTlsPort = 8883;
    static constexpr int kMinKeepAlive = 5;
    static constexpr int kMaxKeepAlive = 3600;
    static constexpr qsizetype kMaxText = 255;
    // The broker's password in the secret store.
    static constexpr QStringView kPasswordAccount = u"mqtt";

    enum class Protocol { V311, V5 };

    bool enabled = false;
    QString host;
    quint16 port = kDefaultPort;
    bool tls = false;
    QString caFile; // empty: the system's certificate authorities
    QString user;
    QString clientId; // empty: the broker gives one
    QString prefix = QStringLiteral("varnel");
    QString site; // empty: the console's site name, made fit for a topic
    bool homeAssistant = false;
    int keepAlive = 60; // seconds
    Protocol protocol = Protocol::V311;

    // Reads [Mqtt]; values out of range or too long read as their defaults.
    static MqttSettings read(const IniFile &file);
    // Writes the keys of [Mqtt] one by one; the rest of the file stays as it was. Throws as
    // IniFile does when the file cannot be written.
    void write(IniFile &file) const;

    // The connection these settings describe, with the password kept elsewhere.
    MqttConnection connection(const QString &password) const;
    // The site's topic level: Site when given, else siteName made fit for a topic.
    QString siteLevel(const QString &siteName) const;
    // The first value the operator has to correct before the settings can be kept.
    enum class Problem { None, Site, Prefix, Host };
    Problem problem() const;

    bool operator==(const MqttSettings &) const = default;
};
