#pragma once

#include <QStringView>

#include <optional>

// How the settings read integers: optional sign and decimal digits within 32 bits, or "0x"
// followed by up to eight hexadecimal digits taken as a 32-bit pattern (0xFFFFFFFF is -1).
// Anything else, blanks included, is not an integer.
namespace IntegerText {

std::optional<qint32> parse(QStringView text);

} // namespace IntegerText
