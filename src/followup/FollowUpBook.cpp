/*
 * Keeps the follow-up book as a list of entries that is only appended to, where an entry's id is
 * its position plus one, and a fault is known by the id of its Opened entry. refusal gives the
 * reason an entry cannot come next, empty when it can. add appends the entry and updates each
 * fault's state and its latest entry. The const builders only compose entries numbered after the
 * current end; nothing changes until a caller passes them to add, in the order they were composed.
 */
#include "followup/FollowUpBook.h"

#include "common/HeldText.h"
#include "common/VarnelError.h"
#include "supervision/RecordedEvent.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kOutOfOrder{u"lblstrFollowUpOutOfOrder",
                               u"Entry %s comes where entry %s belongs."};
constexpr HeldText kNoFault{u"lblstrFollowUpNoFault", u"Entry %s names no fault (%s)."};
constexpr HeldText kNoDevice{u"lblstrFollowUpNoDevice", u"Entry %s opens a fault of no device."};
constexpr HeldText kAlreadyOpen{u"lblstrFollowUpAlreadyOpen",
                                u"Entry %s opens a fault already open as %s."};
constexpr HeldText kNotOpenState{u"lblstrFollowUpNotOpen",
                                 u"Fault %s is not open: it cannot be acknowledged."};
constexpr HeldText kClosed{u"lblstrFollowUpClosed", u"Fault %s is closed."};
constexpr HeldText kNoName{u"lblstrFollowUpNoName", u"The name is missing."};
constexpr HeldText kNoText{u"lblstrFollowUpNoText", u"The text is missing."};
constexpr HeldText kBeforeOpening{u"lblstrFollowUpBeforeOpening",
                                  u"The date is before the fault was found."};
constexpr HeldText kCannotSupersede{u"lblstrFollowUpCannotSupersede",
                                    u"Entry %s cannot be corrected by entry %s."};

QString num(int value)
{
    return QString::number(value);
}

FaultState stateAfter(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Opened:
        return FaultState::Open;
    case EntryKind::Acknowledged:
        return FaultState::Acknowledged;
    case EntryKind::ActionRecorded:
        return FaultState::ActionRecorded;
    case EntryKind::ClosedByEvent:
    case EntryKind::ClosedByHand:
        break;
    }
    // Both closing kinds give Closed.
    return FaultState::Closed;
}

bool isByHand(EntryKind kind)
{
    // Only these kinds need a person's name.
    return kind == EntryKind::Acknowledged || kind == EntryKind::ActionRecorded ||
           kind == EntryKind::ClosedByHand;
}

// Two lamps may share a name; the phone tells them apart, the row where there is no phone.
bool sameDevice(const FollowUpEntry &opening, const QString &phone, int deviceRow)
{
    // For example, opening phone "A" with event phone "A" is the same device. If only one of the
    // two has a phone, the devices differ. With no phone on either side, the rows are compared.
    if (!opening.phone.isEmpty() && !phone.isEmpty())
        return opening.phone == phone;
    return opening.phone.isEmpty() && phone.isEmpty() && opening.deviceRow == deviceRow;
}

std::optional<FaultCause> causeOpenedBy(const QString &code)
{
    if (code == u"025"_s)
        return FaultCause::CommFailure;
    if (code == u"020"_s)
        return FaultCause::LowBattery;
    return std::nullopt;
}

// A passing test ends a failed one; a battery restored ends a low battery.
std::optional<FaultCause> causeClosedBy(const QString &code)
{
    if (code == u"024"_s)
        return FaultCause::CommFailure;
    if (code == u"021"_s)
        return FaultCause::LowBattery;
    return std::nullopt;
}

} // namespace

const FollowUpEntry *FollowUpBook::entry(int id) const
{
    if (id < 1 || id > m_entries.size())
        return nullptr;
    // Ids start at 1, so 0, a negative id or one past the end gives null.
    return &m_entries.at(id - 1);
}

QString FollowUpBook::refusal(const FollowUpEntry &e) const
{
    const int expected = int(m_entries.size()) + 1;
    // For example, a book of 4 entries accepts only id 5.
    if (e.id != expected)
        return VarnelError::format(kOutOfOrder, {num(e.id), num(expected)});
    if (e.kind == EntryKind::Opened) {
        // An opening is its own fault and corrects nothing.
        if (e.fault != e.id || e.supersedes != 0)
            return VarnelError::format(kNoFault, {num(e.id), num(e.fault)});
        // Only a lost link needs no device.
        if (e.cause != FaultCause::LinkLost && e.phone.isEmpty() && e.deviceRow <= 0)
            return VarnelError::format(kNoDevice, {num(e.id)});
        if (const std::optional<int> open = unclosed(e.cause, e.phone, e.deviceRow))
            return VarnelError::format(kAlreadyOpen, {num(e.id), num(*open)});
        return {};
    }
    const FollowUpEntry *opening = entry(e.fault);
    if (opening == nullptr || opening->kind != EntryKind::Opened)
        return VarnelError::format(kNoFault, {num(e.id), num(e.fault)});
    if (isByHand(e.kind)) {
        if (e.who.trimmed().isEmpty())
            return kNoName.text();
        // An acknowledgement may come without text; the other hand-made kinds need text.
        if (e.kind != EntryKind::Acknowledged && e.text.trimmed().isEmpty())
            return kNoText.text();
        if (e.time < opening->time)
            return kBeforeOpening.text();
    }
    // A correction skips the state checks, so it is accepted on a closed fault too.
    if (e.supersedes != 0) {
        // Only a person's entry is corrected, by one of the same kind, and only the latest
        // version of it: the chain of corrections stays a line.
        const FollowUpEntry *old = entry(e.supersedes);
        // For example, after entry 9 corrects entry 7, a second correction of 7 is refused, but a
        // correction of 9 is accepted.
        if (old == nullptr || old->fault != e.fault || old->kind != e.kind || !isByHand(e.kind) ||
            m_superseded.contains(e.supersedes))
            return VarnelError::format(kCannotSupersede, {num(e.supersedes), num(e.id)});
        return {};
    }
    const FaultState state = stateOf(e.fault);
    if (state == FaultState::Closed)
        return VarnelError::format(kClosed, {num(e.fault)});
    if (e.kind == EntryKind::Acknowledged && state != FaultState::Open)
        return VarnelError::format(kNotOpenState, {num(e.fault)});
    return {};
}

void FollowUpBook::add(const FollowUpEntry &e)
{
    m_entries.append(e);
    if (e.kind == EntryKind::Opened) {
        m_faultIds.append(e.id);
        m_states.insert(e.id, FaultState::Open);
        m_last.insert(e.id, e.id);
        return;
    }
    if (e.supersedes != 0)
        m_superseded.insert(e.supersedes);
    // std::max keeps the state from going back: an acknowledgement after an action leaves the
    // fault at ActionRecorded.
    m_states.insert(e.fault, std::max(stateOf(e.fault), stateAfter(e.kind)));
    m_last.insert(e.fault, e.id);
}

const FollowUpEntry &FollowUpBook::lastOf(int fault) const
{
    // A fault with no later entries falls back to its opening.
    return m_entries.at(m_last.value(fault, fault) - 1);
}

std::optional<int> FollowUpBook::unclosed(FaultCause cause, const QString &phone,
                                          int deviceRow) const
{
    // The first unclosed match is returned, in order of opening. A lost link matches whatever the
    // device.
    for (const int id : m_faultIds) {
        const FollowUpEntry &opening = openingOf(id);
        if (opening.cause == cause && stateOf(id) != FaultState::Closed &&
            (cause == FaultCause::LinkLost || sameDevice(opening, phone, deviceRow)))
            return id;
    }
    return std::nullopt;
}

std::optional<FollowUpEntry> FollowUpBook::openedBy(const RecordedEvent &event) const
{
    const std::optional<FaultCause> cause = causeOpenedBy(event.code);
    // Like refusal, this opens nothing for an event with neither a phone nor a row.
    if (!cause || (event.phone.isEmpty() && event.deviceRow <= 0) ||
        unclosed(*cause, event.phone, event.deviceRow))
        return std::nullopt;
    FollowUpEntry e;
    e.id = e.fault = int(m_entries.size()) + 1;
    e.kind = EntryKind::Opened;
    e.time = event.time;
    e.cause = *cause;
    e.code = event.code;
    e.deviceRow = event.deviceRow;
    e.device = event.device;
    e.phone = event.phone;
    e.logRow = event.logRow;
    return e;
}

FollowUpEntry FollowUpBook::consoleEntry(EntryKind kind, const FollowUpEntry &opening,
                                         qint64 time) const
{
    // The copy keeps the opening's cause and device, so every entry of a fault names its device.
    FollowUpEntry e = opening;
    e.id = int(m_entries.size()) + 1;
    e.fault = opening.id;
    e.kind = kind;
    e.time = time;
    e.logRow = 0;
    e.code.clear();
    return e;
}

QList<FollowUpEntry> FollowUpBook::closedBy(const RecordedEvent &event) const
{
    const std::optional<FaultCause> cause = causeClosedBy(event.code);
    if (!cause)
        return {};
    QList<FollowUpEntry> closing;
    // One fault of a cause and device is unclosed at a time; a book read from an older file
    // may hold more, and the event closes them all.
    for (const int id : m_faultIds) {
        const FollowUpEntry &opening = openingOf(id);
        if (opening.cause != *cause || stateOf(id) == FaultState::Closed ||
            !sameDevice(opening, event.phone, event.deviceRow))
            continue;
        FollowUpEntry e = consoleEntry(EntryKind::ClosedByEvent, opening, event.time);
        // All entries are composed before any is added. For example, in a book of 10 entries, two
        // matching faults give ids 11 and 12.
        e.id += int(closing.size());
        e.code = event.code;
        e.logRow = event.logRow;
        closing.append(e);
    }
    return closing;
}

std::optional<FollowUpEntry> FollowUpBook::linkLost(qint64 time) const
{
    if (unclosed(FaultCause::LinkLost, {}, 0))
        return std::nullopt;
    FollowUpEntry e;
    e.id = e.fault = int(m_entries.size()) + 1;
    e.kind = EntryKind::Opened;
    e.time = time;
    e.cause = FaultCause::LinkLost;
    return e;
}

QList<FollowUpEntry> FollowUpBook::linkBack(qint64 time) const
{
    QList<FollowUpEntry> closing;
    for (const int id : m_faultIds) {
        const FollowUpEntry &opening = openingOf(id);
        if (opening.cause != FaultCause::LinkLost || stateOf(id) == FaultState::Closed)
            continue;
        FollowUpEntry e = consoleEntry(EntryKind::ClosedByEvent, opening, time);
        e.id += int(closing.size());
        closing.append(e);
    }
    return closing;
}

FollowUpEntry FollowUpBook::byHand(EntryKind kind, int fault, qint64 time, const QString &who,
                                   const QString &text) const
{
    const FollowUpEntry *opening = entry(fault);
    // An unknown fault still yields an entry; refusal then refuses it as naming no fault.
    FollowUpEntry e = opening != nullptr ? consoleEntry(kind, *opening, time) : FollowUpEntry{};
    e.id = int(m_entries.size()) + 1;
    e.fault = fault;
    e.kind = kind;
    e.time = time;
    e.who = who.trimmed();
    e.text = text.trimmed();
    return e;
}

FollowUpEntry FollowUpBook::correcting(int entryId, qint64 time, const QString &who,
                                       const QString &text) const
{
    const FollowUpEntry *old = entry(entryId);
    // An unknown entry gives fault 0, which refusal refuses.
    FollowUpEntry e = byHand(old != nullptr ? old->kind : EntryKind::Acknowledged,
                             old != nullptr ? old->fault : 0, time, who, text);
    e.supersedes = entryId;
    return e;
}
