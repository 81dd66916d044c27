#pragma once

#include <QtGlobal>

// The tag bytes that announce each value of a Grid table file.
namespace GridValueTag {
constexpr quint8 kNull = 0;
constexpr quint8 kInt8 = 2;
constexpr quint8 kInt16 = 3;
constexpr quint8 kInt32 = 4;
constexpr quint8 kString = 6;
constexpr quint8 kIdent = 7;
constexpr quint8 kFalse = 8;
constexpr quint8 kTrue = 9;
constexpr quint8 kSet = 11;
constexpr quint8 kLongString = 12;
constexpr quint8 kUtf16String = 18;
constexpr quint8 kUtf8String = 20;
} // namespace GridValueTag
