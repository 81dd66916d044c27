#pragma once

#include <QString>

// The one place where an exception becomes the text the operator reads.
namespace ErrorMessage {

// Call only while an exception is being handled (inside a catch): a VarnelError's own text,
// another standard exception's description, or a general text for anything else.
QString ofCurrentException();

} // namespace ErrorMessage
