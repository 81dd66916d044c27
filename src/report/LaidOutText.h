#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// A text that many pages draw alike (the running header, captions, column headers, month
// headings): laid out once as QPainter::drawText lays it out in a rectangle of its size, then
// drawn from its glyphs wherever such a rectangle is, so no page shapes it again. A text that
// drawText would treat specially (one that overflows and so is clipped, line breaks, tabs,
// mnemonics, right-to-left text) is left to drawText itself.
class LaidOutText final
{
public:
    LaidOutText() = default;
    // The font as set on the painter, the rectangle's size and drawText's flags.
    LaidOutText(QPainter &painter, const QString &text, const QFont &font, QSizeF size, int flags);

    // With the painter's pen, in the rectangle at topLeft; leaves the painter's font set.
    void draw(QPainter &painter, QPointF topLeft) const;

private:
    struct Line
    {
        qreal offset = 0; // from the rectangle's left
        QList<QGlyphRun> runs;
    };

    QString m_text;
    QFont m_font;
    QSizeF m_size;
    int m_flags = 0;
    bool m_byDrawText = true;
    qreal m_top = 0; // from the rectangle's top
    QList<Line> m_lines;
};
