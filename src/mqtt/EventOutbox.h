#pragma once

#include "mqtt/EventCursor.h"
#include "mqtt/SitePayloads.h"

#include <QList>

#include <deque>
#include <optional>

// Event log entries on their way to the broker, oldest first: each is sent once the ones
// before it are on their way, at most a window of them unacknowledged at a time, and leaves
// only when it and every entry before it are acknowledged, which moves the cursor. A lost
// connection makes every unacknowledged entry due again, in order.
class EventOutbox final
{
public:
    struct Entry
    {
        quint64 tag = 0;
        int row = 0; // its Event log row when it was recorded
        SitePayloads::Event event;
    };

    EventOutbox(qsizetype capacity, int window);

    // Keeps at most capacity entries: the log itself holds no more, so the oldest go.
    void append(int row, const SitePayloads::Event &event);
    // The entries to send now, in order; they count as sent from now on.
    QList<Entry> takeDue();
    // The broker acknowledged the entry with tag; false for a tag no longer waiting.
    bool acknowledge(quint64 tag);
    // The connection is gone: whatever was sent and not acknowledged is due again.
    void resend();

    qsizetype size() const { return qsizetype(m_entries.size()); }
    int inFlight() const { return m_inFlight; }
    // The last entry that left acknowledged, once one has.
    const std::optional<EventCursor::Position> &acknowledged() const { return m_acknowledged; }

private:
    struct Slot
    {
        Entry entry;
        bool sent = false;
        bool acked = false;
    };

    qsizetype m_capacity;
    int m_window;
    std::deque<Slot> m_entries;
    quint64 m_nextTag = 1;
    int m_inFlight = 0;
    std::optional<EventCursor::Position> m_acknowledged;
};
