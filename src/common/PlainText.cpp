/*
 * oneLine blanks control and separator characters in a copy; shortened keeps the start and the
 * last third of max around an ellipsis, dropping any surrogate half the cut leaves.
 */
#include "common/PlainText.h"

namespace PlainText {

QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

QString shortened(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    // With max 120 the result keeps 79 units from the start, the ellipsis and 40 from the end, 120
    // units in all.
    const qsizetype tailSize = max / 3;
    QString head = text.left(max - tailSize - 1);
    QString tail = text.right(tailSize);
    // Never half a character on either side of the cut.
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    if (!tail.isEmpty() && tail.front().isLowSurrogate())
        tail.remove(0, 1);
    return head + u'\u2026' + tail;
}

} // namespace PlainText
