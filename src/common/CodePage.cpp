#include "common/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr const char *kName = "windows-1251";

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

namespace CodePage {

// Most protocol and file text is plain ASCII, which reads the same in the code page; only the
// rest goes through the converter, made once per thread since building one is costly. A
// single-byte code page leaves no partial state between calls.
QString decode(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    thread_local QStringDecoder decoder(kName);
    if (!decoder.isValid())
        throw std::runtime_error("windows-1251 decoder is not available");
    return decoder.decode(bytes);
}

QByteArray encode(QStringView text)
{
    if (isAscii(text))
        return text.toLatin1();
    thread_local QStringEncoder encoder(kName);
    if (!encoder.isValid())
        throw std::runtime_error("windows-1251 encoder is not available");
    return encoder.encode(text);
}

} // namespace CodePage
