#pragma once

#include <QString>

namespace PlainText {

// Text from outside (names, messages, language files) kept on one line: control characters
// and line or paragraph separators become blanks, everything else stays as written.
QString oneLine(const QString &text);

} // namespace PlainText
