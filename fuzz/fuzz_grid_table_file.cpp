// Feeds arbitrary bytes to the Grid table file reader. A load may fail only with the error
// type; a table it produced must save to bytes that load again to the same size.
#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/GridTableFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Table table(3);
    try {
        GridTableFile::fromBytes(table, bytes);
    } catch (const VarnelError &) {
        return 0;
    }
    // Saving a table of a million cells takes long; small ones carry the same paths.
    if (qint64(table.rows()) * table.cols() > 4096)
        return 0;
    Table reread(1);
    try {
        GridTableFile::fromBytes(reread, GridTableFile::toBytes(table));
    } catch (const VarnelError &) {
        std::abort();
    }
    if (reread.rows() != table.rows() || reread.cols() != table.cols())
        std::abort();
    for (int row = 0; row < table.rows(); ++row) {
        for (int col = 0; col < table.cols(); ++col) {
            if (reread.attributes(col, row) != table.attributes(col, row))
                std::abort();
        }
    }
    return 0;
}
