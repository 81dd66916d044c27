/*
 * Maps entry kinds and fault causes to the fixed words the follow-up file stores, and back, by a
 * linear search of two small constant tables of pairs. Both directions read the same table, so a
 * word changed there changes writing and reading together. A value missing from a table yields an
 * empty QString, and a word that matches no pair yields no value.
 */
#include "followup/FollowUpEntry.h"

#include <array>
#include <utility>

namespace {

constexpr std::array kKinds{
    std::pair{EntryKind::Opened, u"opened"},
    std::pair{EntryKind::Acknowledged, u"acknowledged"},
    std::pair{EntryKind::ActionRecorded, u"action"},
    std::pair{EntryKind::ClosedByEvent, u"closed-by-event"},
    std::pair{EntryKind::ClosedByHand, u"closed-by-hand"},
};

constexpr std::array kCauses{
    std::pair{FaultCause::CommFailure, u"comm-failure"},
    std::pair{FaultCause::LowBattery, u"low-battery"},
    std::pair{FaultCause::LinkLost, u"link-lost"},
};

template <typename Table, typename Value> QString wordOf(const Table &table, Value value)
{
    for (const auto &[v, word] : table) {
        if (v == value)
            return QString::fromUtf16(word);
    }
    return {};
}

// Matching is exact and case-sensitive, so a word written in other letter case names nothing.
template <typename Value, typename Table>
std::optional<Value> valueOf(const Table &table, QStringView word)
{
    for (const auto &[v, w] : table) {
        if (word == QStringView(w))
            return v;
    }
    return std::nullopt;
}

} // namespace

QString FollowUpNames::ofKind(EntryKind kind)
{
    return wordOf(kKinds, kind);
}

std::optional<EntryKind> FollowUpNames::kindOf(QStringView word)
{
    return valueOf<EntryKind>(kKinds, word);
}

QString FollowUpNames::ofCause(FaultCause cause)
{
    return wordOf(kCauses, cause);
}

std::optional<FaultCause> FollowUpNames::causeOf(QStringView word)
{
    return valueOf<FaultCause>(kCauses, word);
}
