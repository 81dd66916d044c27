#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What a fault is: a lamp that failed its test, a lamp whose battery ran low, or the controller
// gone from the serial line.
enum class FaultCause {
    CommFailure,
    LowBattery,
    LinkLost,
};

// What one entry of a fault's history says.
enum class EntryKind {
    Opened,         // the console found the fault
    Acknowledged,   // someone took it on, with a note ("техник извикан")
    ActionRecorded, // what was done about it
    ClosedByEvent,  // the device reported itself well again
    ClosedByHand,   // someone closed it, with the reason
};

// Where a fault stands, by the entries of its history that are not superseded.
enum class FaultState {
    Open,
    Acknowledged,
    ActionRecorded,
    Closed,
};

// One entry of the follow-up book. Entries are only ever added: a correction is a new entry of
// the same kind that names the one it supersedes, so the history stays as it was written.
struct FollowUpEntry
{
    int id = 0;         // 1, 2, ... in the order the entries were written
    int fault = 0;      // the id of the entry that opened the fault; its own id on that entry
    int supersedes = 0; // the entry this one corrects; 0 for none
    EntryKind kind = EntryKind::Opened;
    qint64 time = 0; // Unix time the entry speaks of (the operator may give an earlier one)
    QString who;     // the person's name; empty on the entries the console makes
    QString text;    // the note, the action or the reason; empty on the console's entries
    // What the fault is about, copied onto each of its entries so that any one reads alone.
    FaultCause cause = FaultCause::CommFailure;
    QString code;      // the event that opened or closed it ("025", "024"); empty for the link
    int deviceRow = 0; // the device's Device table row when the fault opened; 0 for the link
    QString device;    // its name then
    QString phone;     // its phone then
    int logRow = 0;    // the Event log row of the event; 0 for none

    bool operator==(const FollowUpEntry &) const = default;
};

namespace FollowUpNames {
// The words the file keeps for kinds and causes; nothing for a word that names none.
QString ofKind(EntryKind kind);
std::optional<EntryKind> kindOf(QStringView word);
QString ofCause(FaultCause cause);
std::optional<FaultCause> causeOf(QStringView word);
} // namespace FollowUpNames
