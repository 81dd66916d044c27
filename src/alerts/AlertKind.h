#pragma once

#include <QString>

#include <optional>

// What an alert is about; one message per kind, and the kinds that come in bursts gather what
// arrives within a window into one message.
enum class AlertKind {
    TestFailed,
    LowBattery,
    BatteryRestored,
    LinkLost,
    LinkBack,
    ConsoleError,
    Digest,
    Test,
};

namespace AlertKinds {

// Faults of these kinds that arrive within the batch window share one message.
bool batched(AlertKind kind);
// The name stored in the outbox.
QString name(AlertKind kind);
std::optional<AlertKind> fromName(QStringView name);

} // namespace AlertKinds
