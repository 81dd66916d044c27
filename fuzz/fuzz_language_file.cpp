// Feeds arbitrary bytes to the language-file reader. A file either loads or fails with the
// reader's own error; the parameters read alone must agree with those of the full read.
#include "common/VarnelError.h"
#include "i18n/LanguageFile.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const LanguageFile parameters = LanguageFile::parseParameters(bytes);
    try {
        const LanguageFile file = LanguageFile::parse(bytes);
        if (file.parameters() != parameters.parameters())
            std::abort();
        if (file.languageId() != parameters.languageId())
            std::abort();
        for (const auto &section : file.sections()) {
            for (auto it = section.cbegin(); it != section.cend(); ++it) {
                if (it.key() <= 0)
                    std::abort();
            }
        }
    } catch (const VarnelError &e) {
        if (!e.message().startsWith(u"Loading translations failed.\nLine "_s))
            std::abort();
    }
    return 0;
}
