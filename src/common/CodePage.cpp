#include "common/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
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

QStringDecoder &threadDecoder()
{
    thread_local QStringDecoder decoder(kName);
    if (!decoder.isValid())
        throw std::runtime_error("windows-1251 decoder is not available");
    return decoder;
}

// The upper half of the code page as the converter reads it, one character per byte; 0 marks a
// byte the converter does not read as exactly one character, which then goes through it.
using UpperHalf = std::array<char16_t, 128>;

const UpperHalf &upperHalf()
{
    static const UpperHalf table = [] {
        UpperHalf upper{};
        QStringDecoder &decoder = threadDecoder();
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char c = static_cast<char>(byte);
            const QString text = decoder.decode(QByteArrayView(&c, 1));
            upper[byte - 0x80] = text.size() == 1 ? text.front().unicode() : 0;
        }
        return upper;
    }();
    return table;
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
    QString text;
    appendDecoded(text, bytes);
    return text;
}

void appendDecoded(QString &text, QByteArrayView bytes)
{
    if (isAscii(bytes)) {
        text.append(QLatin1StringView(bytes));
        return;
    }
    // The converter costs far more per byte than a table; it was asked once for every byte.
    const UpperHalf &upper = upperHalf();
    const qsizetype start = text.size();
    text.resize(start + bytes.size());
    char16_t *out = reinterpret_cast<char16_t *>(text.data()) + start;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            *out++ = byte;
        } else if (const char16_t mapped = upper[byte - 0x80]) {
            *out++ = mapped;
        } else {
            text.truncate(start);
            text.append(threadDecoder().decode(bytes));
            return;
        }
    }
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
