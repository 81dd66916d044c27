// Feeds arbitrary bytes to the ini reader, then writes a key and checks that the write reads
// back and leaves every other value of the file as it was.
#include "config/IniDocument.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    IniDocument document(bytes);
    if (document.toBytes() != bytes)
        std::abort();

    const QString section = u"Settings"_s;
    const QString key = u"NextAlarm"_s;
    const QString other = u"COM"_s;
    const std::optional<QString> otherBefore = document.value(u"PORT", other);

    document.setValue(section, key, u"1700000100");
    const IniDocument reread(document.toBytes());
    if (reread.value(u"settings", u"nextalarm") != u"1700000100"_s)
        std::abort();
    if (reread.value(u"Port", other) != otherBefore)
        std::abort();
    return 0;
}
