#pragma once

#include "followup/FollowUpEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct RecordedEvent;

// The history of every fault, entry by entry, and the rules an entry must keep to follow it. The
// book only says what a new entry would be and whether it may follow; whoever keeps the file
// writes it there first and adds it here once it is written.
class FollowUpBook final
{
public:
    // Why entry may not follow the book as it is, as the system says it; empty when it may.
    QString refusal(const FollowUpEntry &entry) const;
    // Adds an entry refusal() accepted.
    void add(const FollowUpEntry &entry);

    // The entries the console makes itself, from what the Event log recorded: the fault an event
    // opens (none while one of that device and cause is still unclosed) and those it closes.
    std::optional<FollowUpEntry> openedBy(const RecordedEvent &event) const;
    QList<FollowUpEntry> closedBy(const RecordedEvent &event) const;
    // The same for the controller's link, gone and back.
    std::optional<FollowUpEntry> linkLost(qint64 time) const;
    QList<FollowUpEntry> linkBack(qint64 time) const;

    // A person's entry on a fault (acknowledged, action, closed by hand), not yet checked.
    FollowUpEntry byHand(EntryKind kind, int fault, qint64 time, const QString &who,
                         const QString &text) const;
    // A person's correction of an entry: the same kind, superseding it; not yet checked.
    FollowUpEntry correcting(int entryId, qint64 time, const QString &who,
                             const QString &text) const;

    const QList<FollowUpEntry> &entries() const { return m_entries; }
    // The faults by the id of their opening entry, oldest first.
    QList<int> faults() const { return m_faultIds; }
    FaultState stateOf(int fault) const { return m_states.value(fault, FaultState::Open); }
    bool isSuperseded(int entryId) const { return m_superseded.contains(entryId); }
    // The last entry of the fault that no correction supersedes; the opening entry at least.
    const FollowUpEntry &lastOf(int fault) const;
    // The entry that opened the fault; the fault must exist.
    const FollowUpEntry &openingOf(int fault) const { return m_entries.at(fault - 1); }
    // The unclosed fault of that cause and device, if one is.
    std::optional<int> unclosed(FaultCause cause, const QString &phone, int deviceRow) const;

private:
    const FollowUpEntry *entry(int id) const;
    FollowUpEntry consoleEntry(EntryKind kind, const FollowUpEntry &opening, qint64 time) const;

    QList<FollowUpEntry> m_entries; // entry id n at n - 1
    QList<int> m_faultIds;
    QHash<int, FaultState> m_states;
    QHash<int, int> m_last; // a fault's last entry not superseded
    QSet<int> m_superseded;
};
