// Feeds arbitrary bytes to the comma-separated text loader. A load may fail only with the
// error type, and only when the text holds no line.
#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/CsvText.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Table table(1);
    table.setCell(0, 1, u"before"_s);
    try {
        CsvText::fromBytes(table, bytes);
    } catch (const VarnelError &error) {
        if (error.message() != u"File is empty"_s || table.cell(0, 1) != u"before"_s ||
            table.rows() != 2)
            std::abort();
        return 0;
    }
    return 0;
}
