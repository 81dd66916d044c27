#include "report/LaidOutText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// What drawText handles beyond laying out: line breaks, tabs, mnemonics, length variants, and
// trailing blanks, which it counts in the width or not by its flags.
bool plain(const QString &text)
{
    if (text.isEmpty() || text.back().isSpace())
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == u'&' || c == QChar(0x9c) ||
               c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

} // namespace

LaidOutText::LaidOutText(QPainter &painter, const QString &text, const QFont &font, QSizeF size,
                         int flags)
    : m_text(text)
    , m_font(font)
    , m_size(size)
    , m_flags(flags)
{
    // Right to left, drawText swaps the alignments and right-aligned lines lose their blanks.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    const bool rightToLeft = direction == Qt::RightToLeft ||
                             (direction == Qt::LayoutDirectionAuto && text.isRightToLeft());
    const int handled = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextWordWrap;
    if (!plain(text) || (flags & ~handled) != 0 || (flags & Qt::AlignJustify) != 0 || rightToLeft)
        return;

    // As drawText: the lines one under the other from whole units, as wide as the rectangle
    // when wrapping, each aligned on its own.
    const QFont deviceFont(font, painter.device());
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    QTextLayout layout(text, deviceFont);
    layout.setTextOption(option);
    const bool wrap = flags & Qt::TextWordWrap;
    const qreal lineWidth = wrap ? std::max<qreal>(0, size.width()) : 0x01000000;
    const qreal leading = QFontMetricsF(deviceFont).leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= size.height())
            break;
    }
    layout.endLayout();
    // drawText clips what overflows its rectangle.
    if (width > size.width() || height > size.height())
        return;

    if (flags & Qt::AlignBottom)
        m_top = size.height() - height;
    else if (flags & Qt::AlignVCenter)
        m_top = (size.height() - height) / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        Line laid;
        if (flags & Qt::AlignRight)
            laid.offset = size.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            laid.offset = (size.width() - line.horizontalAdvance()) / 2;
        laid.runs = line.glyphRuns();
        m_lines.append(laid);
    }
    m_byDrawText = false;
}

void LaidOutText::draw(QPainter &painter, QPointF topLeft) const
{
    painter.setFont(m_font);
    if (m_byDrawText) {
        painter.drawText(QRectF(topLeft, m_size), m_flags, m_text);
        return;
    }
    for (const Line &line : m_lines) {
        const QPointF origin(topLeft.x() + line.offset, topLeft.y() + m_top);
        for (const QGlyphRun &run : line.runs)
            painter.drawGlyphRun(origin, run);
    }
}
