// Feeds arbitrary bytes to the Event log journal's reader. It must never read past the bytes,
// and every record it returns must have the cells of one entry, each within the cell bound.
#include "storage/EventJournal.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const EventJournal::Contents contents = EventJournal::parse(bytes);
    // Each damaged stretch is at least one byte long and apart from the next.
    if (contents.damaged < 0 || contents.damaged > bytes.size())
        std::abort();
    for (const QStringList &cells : contents.entries) {
        if (cells.size() != EventJournal::kCellsPerEntry)
            std::abort();
        for (const QString &cell : cells) {
            if (cell.size() > EventJournal::kMaxCellBytes)
                std::abort();
        }
    }
    return 0;
}
