/*
 * Tracks each entry as a slot with sent and acked flags. m_inFlight counts slots that are sent but
 * not acked; append, takeDue, acknowledge and resend each adjust it together with the flags.
 */
#include "mqtt/EventOutbox.h"

#include <algorithm>

EventOutbox::EventOutbox(qsizetype capacity, int window)
    : m_capacity(capacity)
    , m_window(window)
{
}

void EventOutbox::append(int row, const SitePayloads::Event &event)
{
    // When full, the oldest entry is dropped. If it was in flight, the count drops too, so the
    // window is not blocked by an entry that can no longer be acknowledged.
    if (size() >= m_capacity) {
        if (m_entries.front().sent && !m_entries.front().acked)
            --m_inFlight;
        m_entries.pop_front();
    }
    m_entries.push_back({{m_nextTag++, row, event}});
}

QList<EventOutbox::Entry> EventOutbox::takeDue()
{
    QList<Entry> due;
    // Example: window 2 with three unsent entries returns two of them; the third goes out on a
    // later call, after an acknowledgement.
    for (Slot &slot : m_entries) {
        if (m_inFlight >= m_window)
            break;
        if (slot.sent)
            continue;
        slot.sent = true;
        ++m_inFlight;
        due.append(slot.entry);
    }
    return due;
}

bool EventOutbox::acknowledge(quint64 tag)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [tag](const Slot &slot) { return slot.entry.tag == tag; });
    if (it == m_entries.end() || !it->sent || it->acked)
        return false;
    it->acked = true;
    --m_inFlight;
    // Only a prefix of acknowledged entries leaves. An acked entry behind an unacked one waits, so
    // the cursor never passes an entry the broker has not confirmed.
    while (!m_entries.empty() && m_entries.front().acked) {
        const Entry &entry = m_entries.front().entry;
        m_acknowledged = EventCursor::Position{
            entry.row, {entry.event.date, entry.event.device, entry.event.text}};
        m_entries.pop_front();
    }
    return true;
}

void EventOutbox::resend()
{
    for (Slot &slot : m_entries) {
        if (!slot.acked)
            slot.sent = false;
    }
    // Every remaining unacked slot is now unsent, so nothing counts as in flight.
    m_inFlight = 0;
}
