/*
 * Resolves port numbers to device paths and tells which ports exist. Each query goes through
 * lookupPath, which picks where a number is looked up; deviceAt turns that into a device and
 * presentAt checks it. On Windows these are the COM name itself and the system's port list. On
 * other systems a ports/COM<n> link takes precedence over the family default, presence needs a
 * character device, and ttyS devices also need a nonzero sysfs type. presentPorts runs the
 * candidate numbers through the same path to build the settings list.
 */
#include "modem/PortCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

#include <algorithm>

#ifndef Q_OS_WIN
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
#endif

namespace {

#ifndef Q_OS_WIN

// One port family: numbers first to first+31 map to prefix0 to prefix31 in the device directory,
// and description is shown when the system gives none.
struct DefaultRange
{
    int first;
    const char16_t *prefix;
    const char16_t *description;
};

// 32 ports in each family, in port-number order.
constexpr DefaultRange kDefaults[] = {
    {1, u"ttyS", u"Communications Port"},
    {33, u"ttyUSB", u"USB Serial Port"},
    {65, u"ttyACM", u"USB Modem"},
};
constexpr int kFamilySize = 32;

// Numbers outside 1-96 return nullptr, so such ports exist only through a link.
const DefaultRange *familyOf(int n)
{
    for (const DefaultRange &range : kDefaults) {
        if (n >= range.first && n < range.first + kFamilySize)
            return &range;
    }
    return nullptr;
}

#endif

// Display suffix, e.g. 7 gives " (COM7)".
QString portSuffix(int n)
{
    return u" (COM"_s + QString::number(n) + u')';
}

} // namespace

PortCatalogue::PortCatalogue(QDir programDir, QString sysTtyDir, QString devDir)
    : m_programDir(std::move(programDir))
    , m_sysTtyDir(std::move(sysTtyDir))
    , m_devDir(std::move(devDir))
{
}

QString PortCatalogue::devicePath(int n) const
{
    return deviceAt(lookupPath(n));
}

bool PortCatalogue::PortPresent(int n) const
{
    return presentAt(lookupPath(n));
}

QString PortCatalogue::linkPath(int n) const
{
    return m_programDir.filePath(u"ports/COM"_s + QString::number(n));
}

#ifdef Q_OS_WIN

QString PortCatalogue::lookupPath(int n) const
{
    // Zero and negative numbers map to an empty name, which presentAt rejects.
    return n > 0 ? u"COM"_s + QString::number(n) : QString();
}

QString PortCatalogue::deviceAt(const QString &lookup) const
{
    return lookup;
}

bool PortCatalogue::presentAt(const QString &name) const
{
    if (name.isEmpty())
        return false;
    const auto ports = QSerialPortInfo::availablePorts();
    // Present only when the system's port list, fetched anew on each call, holds exactly this
    // name.
    return std::any_of(ports.begin(), ports.end(),
                       [&](const QSerialPortInfo &info) { return info.portName() == name; });
}

bool PortCatalogue::mayOpen(const QString &)
{
    // Permissions are not checked here: every device counts as openable.
    return true;
}

QList<PortCatalogue::Entry> PortCatalogue::presentPorts() const
{
    QList<Entry> entries;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString name = info.portName();
        if (!name.startsWith(u"COM"_s))
            continue;
        // The text after "COM" gives the number; a rest that is not a number converts to 0 and is
        // skipped.
        const int n = name.mid(3).toInt();
        if (n > 0)
            entries.append(
                {n, name, info.description() + portSuffix(n), Kind::Serial, info.description()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.number < b.number; });
    return entries;
}

bool PortCatalogue::isRealUart(const QString &) const
{
    return true;
}

QList<int> PortCatalogue::candidates() const
{
    return {};
}

#else

QString PortCatalogue::lookupPath(int n) const
{
    if (n <= 0)
        return {};
    const QString link = linkPath(n);
    // A link wins over the family default even when it dangles; the link itself is returned, so
    // deviceAt follows it afresh on each call.
    if (QFileInfo(link).isSymLink())
        return link;
    // For example, n=40 falls in the ttyUSB family starting at 33 and gives <devDir>/ttyUSB7; n=1
    // gives ttyS0.
    if (const DefaultRange *range = familyOf(n))
        return m_devDir + u'/' + QString::fromUtf16(range->prefix) +
               QString::number(n - range->first);
    return {};
}

QString PortCatalogue::deviceAt(const QString &lookup) const
{
    const QFileInfo info(lookup);
    // A link yields the path it points to; any other path is returned unchanged.
    return info.isSymLink() ? info.symLinkTarget() : lookup;
}

bool PortCatalogue::presentAt(const QString &lookup) const
{
    const QString device = deviceAt(lookup);
    if (device.isEmpty())
        return false;
    struct stat st;
    // stat follows links and must find a character device; a missing file, a regular file or a
    // directory counts as absent.
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    return isRealUart(device);
}

bool PortCatalogue::isRealUart(const QString &device) const
{
    // Linux creates ttyS0-31 whether or not a UART sits behind them; sysfs type 0 means none.
    const QString name = QFileInfo(device).fileName();
    // Devices not named ttyS pass as soon as they exist as character devices.
    if (!name.startsWith(u"ttyS"_s))
        return true;
    QFile type(m_sysTtyDir + u'/' + name + u"/type"_s);
    // A missing or unreadable type file counts as no UART.
    if (!type.open(QIODevice::ReadOnly))
        return false;
    const QByteArray value = type.readAll().trimmed();
    // trimmed drops the trailing newline; empty or "0" fails, any other value passes.
    return !value.isEmpty() && value != "0";
}

QList<int> PortCatalogue::candidates() const
{
    QList<int> numbers;
    // kDefaults[0].first + 3 * kFamilySize is 1 + 96 = 97, so numbers 1-96 cover all three
    // families.
    for (int n = 1; n < kDefaults[0].first + 3 * kFamilySize; ++n)
        numbers.append(n);
    const QDir ports(m_programDir.filePath(u"ports"_s));
    const QStringList links =
        ports.entryList({u"COM*"_s}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &link : links) {
        bool ok = false;
        // mid(3) skips "COM"; COMx or COM0 fails the checks and is ignored, and numbers already in
        // 1-96 are not added twice.
        const int n = link.mid(3).toInt(&ok);
        if (ok && n > 0 && !numbers.contains(n))
            numbers.append(n);
    }
    // Link-only numbers above 96 were appended last; sorting puts every number in ascending order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool PortCatalogue::mayOpen(const QString &device)
{
    // Any failure other than EACCES, such as a missing device, still returns true, so only a
    // permission refusal marks a device unopenable.
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0 || errno != EACCES;
}

QList<PortCatalogue::Entry> PortCatalogue::presentPorts() const
{
    // System descriptions keyed by device path; a port gets one only when its followed link or
    // default path equals that key exactly.
    QHash<QString, QString> described;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        described.insert(info.systemLocation(), info.description());

    QList<Entry> entries;
    for (const int n : candidates()) {
        if (!PortPresent(n))
            continue;
        const QString device = devicePath(n);
        const QString system = described.value(device);
        const DefaultRange *range = familyOf(n);
        const bool isLink = QFileInfo(linkPath(n)).isSymLink();
        QString description = system;
        if (description.isEmpty())
            description = range && !isLink ? QString::fromUtf16(range->description) : device;
        Kind kind = Kind::Serial;
        // Links into /dev/pts/ are Simulator and other links are Link; ports without a link stay
        // Serial.
        if (isLink)
            kind = device.startsWith(u"/dev/pts/"_s) ? Kind::Simulator : Kind::Link;
        entries.append({n, device, description + portSuffix(n), kind, system, mayOpen(device)});
    }
    return entries;
}

#endif
