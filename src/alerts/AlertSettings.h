#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// The "[Alerts]" section of the settings file. The password is not among them: it lives in
// the secret store, under kPasswordAccount.
struct AlertSettings
{
    enum class Security { None, StartTls, Tls };

    static constexpr QStringView kSection = u"Alerts";
    static constexpr QStringView kPasswordAccount = u"smtp";
    static constexpr int kMinLinkLostMinutes = 1;
    static constexpr int kMaxLinkLostMinutes = 1440;

    bool enabled = false;
    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString caFile;
    QString user;
    QString from;
    QString to; // as written: addresses separated by commas
    int linkLostMinutes = 10;
    bool digest = false;
    int digestHour = 8;

    // Values outside their ranges read as their defaults; text values are bounded.
    static AlertSettings read(const IniFile &file);
    // Writes only the keys of its own section; throws VarnelError when the file cannot be
    // written.
    void write(IniFile &file) const;

    // What keeps a message from being sent: an empty text when nothing does, else the
    // malformed or missing value (an address, the host).
    QString problem() const;
    QStringList recipients() const;

    static QString securityName(Security security);
    friend bool operator==(const AlertSettings &, const AlertSettings &) = default;
};
