#pragma once

#include <QString>

namespace PlainText {

// Text from outside (names, messages, language files) kept on one line: control characters
// and line or paragraph separators become blanks, everything else stays as written.
QString oneLine(const QString &text);
// Text from outside as a message quotes it: whole when it has at most max characters, else its
// start and end around "…", so that a crafted name cannot fill an error box or the journal.
QString shortened(const QString &text, qsizetype max = 120);

} // namespace PlainText
