#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Table;

// The last Event log entry the broker acknowledged, kept in a small file beside the Event log
// so that entries recorded while the broker was away, or the console stopped, are published
// when it is back. It names the entry by its row and its cells: the log only ever loses its
// oldest rows, a fixed number at a time, so the entry is found at its row or that many rows
// higher for each trim since.
class EventCursor final
{
public:
    static constexpr qint64 kMaxFileBytes = 64 * 1024;

    struct Position
    {
        int row = 0;
        QStringList cells; // date, device, text

        bool operator==(const Position &) const = default;
    };

    // The cursor file; nothing when it is missing or not a cursor.
    static std::optional<Position> read(const QString &fileName);
    // Replaces the file atomically; false when the disk refused.
    static bool write(const QString &fileName, const Position &position);

    // The first row of log that the broker has not acknowledged. Without a cursor that is the
    // end of the log: what was recorded before publishing began is not sent. A cursor whose
    // entry the log no longer holds sends the whole log (at least once, never skipped).
    static int firstUnsent(const Table &log, const std::optional<Position> &cursor, int trimRows);
    // The cells of one Event log row.
    static QStringList rowCells(const Table &log, int row);
};
