/*
 * Reads, writes and checks the alert section of the settings file. read bounds each text and
 * resets out-of-range numbers to their defaults, so the port, minutes and hour it returns are
 * always within range. problem checks the host, the sender and the recipient list in that order
 * and reports the first bad one. write stores the values exactly as they are held.
 */
#include "alerts/AlertSettings.h"

#include "alerts/MailAddress.h"
#include "config/IniFile.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxHost = 253;
constexpr qsizetype kMaxPath = 4096;
constexpr qsizetype kMaxUser = 256;
// Leaves room for kMaxRecipients addresses, each with a two-character separator.
constexpr qsizetype kMaxTo = MailAddress::kMaxRecipients * (MailAddress::kMaxLength + 2);

const QString kEnabled = u"Enabled"_s;
const QString kHost = u"SmtpHost"_s;
const QString kPort = u"SmtpPort"_s;
const QString kSecurity = u"Security"_s;
const QString kCaFile = u"CaFile"_s;
const QString kUser = u"User"_s;
const QString kFrom = u"From"_s;
const QString kTo = u"To"_s;
const QString kLinkLost = u"LinkLostMinutes"_s;
const QString kDigest = u"Digest"_s;
const QString kDigestHour = u"DigestHour"_s;

// One line, bounded: a value that could break a header or an SMTP command reads as empty.
QString line(const QString &text, qsizetype max)
{
    // A value that is too long or spans lines becomes empty rather than cut short, so problem
    // later reports it as missing.
    if (text.size() > max || text.contains(u'\r') || text.contains(u'\n'))
        return {};
    return text;
}

int inRange(int value, int min, int max, int fallback)
{
    // For example, port 70000 reads as 587 and hour 24 reads as 8.
    return value < min || value > max ? fallback : value;
}

bool validHost(const QString &host)
{
    if (host.isEmpty() || host.size() > kMaxHost)
        return false;
    for (QChar c : host) {
        // Only ASCII letters, digits, dots, hyphens, colons and brackets pass, which admits names,
        // IPv4 addresses and bracketed IPv6 literals.
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' ||
                                    c == u'[' || c == u']')))
            return false;
    }
    return true;
}

} // namespace

AlertSettings AlertSettings::read(const IniFile &file)
{
    const QString section = kSection.toString();
    AlertSettings s;
    s.enabled = file.readBool(section, kEnabled, false);
    s.host = line(file.readText(section, kHost), kMaxHost);
    s.port = inRange(file.readInteger(section, kPort, 587), 1, 65535, 587);
    // The first word only, so that a note after it ("starttls ; none | starttls | tls") is no
    // reason to fall back.
    const QString security =
        file.readText(section, kSecurity).section(u';', 0, 0).trimmed().toLower();
    // Any other word, an empty one included, gives StartTls.
    s.security = security == u"none"_s  ? Security::None
                 : security == u"tls"_s ? Security::Tls
                                        : Security::StartTls;
    s.caFile = line(file.readText(section, kCaFile), kMaxPath);
    s.user = line(file.readText(section, kUser), kMaxUser);
    s.from = line(file.readText(section, kFrom), MailAddress::kMaxLength);
    s.to = line(file.readText(section, kTo), kMaxTo);
    s.linkLostMinutes = inRange(file.readInteger(section, kLinkLost, 10), kMinLinkLostMinutes,
                                kMaxLinkLostMinutes, 10);
    s.digest = file.readBool(section, kDigest, false);
    s.digestHour = inRange(file.readInteger(section, kDigestHour, 8), 0, 23, 8);
    return s;
}

void AlertSettings::write(IniFile &file) const
{
    const QString section = kSection.toString();
    file.writeBool(section, kEnabled, enabled);
    file.writeText(section, kHost, host);
    file.writeInteger(section, kPort, port);
    file.writeText(section, kSecurity, securityName(security));
    file.writeText(section, kCaFile, caFile);
    file.writeText(section, kUser, user);
    file.writeText(section, kFrom, from);
    file.writeText(section, kTo, to);
    file.writeInteger(section, kLinkLost, linkLostMinutes);
    file.writeBool(section, kDigest, digest);
    file.writeInteger(section, kDigestHour, digestHour);
}

QString AlertSettings::problem() const
{
    // An empty value is reported by its key name; otherwise the offending value itself is
    // returned.
    if (!validHost(host))
        return host.isEmpty() ? kHost : host.left(kMaxHost);
    if (!MailAddress::valid(from))
        return from.isEmpty() ? kFrom : from;
    QString bad;
    // parseList reports the address it could not accept through bad.
    const std::optional<QStringList> list = MailAddress::parseList(to, &bad);
    if (!list)
        return bad;
    if (list->isEmpty())
        return kTo;
    return {};
}

QStringList AlertSettings::recipients() const
{
    // A malformed list yields no recipients at all.
    return MailAddress::parseList(to).value_or(QStringList());
}

QString AlertSettings::securityName(Security security)
{
    switch (security) {
    case Security::None:
        return u"none"_s;
    case Security::Tls:
        return u"tls"_s;
    case Security::StartTls:
        break;
    }
    return u"starttls"_s;
}
