/*
 * Holds the table that pairs each kind with the name stored in outbox files; name and fromName
 * both scan it linearly, so they stay inverse while each kind and each name appears once. batched
 * names the three kinds whose alerts share a message within a window.
 */
#include "alerts/AlertKind.h"

#include <iterator>

namespace {

struct Named
{
    AlertKind kind;
    QStringView name;
};

constexpr Named kNames[] = {
    {AlertKind::TestFailed, u"test-failed"},
    {AlertKind::LowBattery, u"low-battery"},
    {AlertKind::BatteryRestored, u"battery-restored"},
    {AlertKind::LinkLost, u"link-lost"},
    {AlertKind::LinkBack, u"link-back"},
    {AlertKind::ConsoleError, u"console-error"},
    {AlertKind::Digest, u"digest"},
    {AlertKind::Test, u"test"},
};

} // namespace

namespace AlertKinds {

bool batched(AlertKind kind)
{
    return kind == AlertKind::LowBattery || kind == AlertKind::BatteryRestored ||
           kind == AlertKind::ConsoleError;
}

QString name(AlertKind kind)
{
    for (const Named &n : kNames) {
        if (n.kind == kind)
            return n.name.toString();
    }
    // A kind missing from the table gets an empty name, which fromName then rejects.
    return {};
}

std::optional<AlertKind> fromName(QStringView name)
{
    for (const Named &n : kNames) {
        if (n.name == name)
            return n.kind;
    }
    return std::nullopt;
}

} // namespace AlertKinds
