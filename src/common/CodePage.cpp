#include "common/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>

namespace {

constexpr const char *kName = "windows-1251";

} // namespace

namespace CodePage {

QString decode(QByteArrayView bytes)
{
    QStringDecoder decoder(kName);
    if (!decoder.isValid())
        throw std::runtime_error("windows-1251 decoder is not available");
    return decoder.decode(bytes);
}

QByteArray encode(QStringView text)
{
    QStringEncoder encoder(kName);
    if (!encoder.isValid())
        throw std::runtime_error("windows-1251 encoder is not available");
    return encoder.encode(text);
}

} // namespace CodePage
