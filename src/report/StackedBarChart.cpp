/*
 * Paints a two-series stacked bar chart into a rectangle, top to bottom: title, legend, grid lines
 * with axis numbers, then one bar per label with the labels thinned to fit. The painter is saved
 * first and restored on both exits, so the caller's font and pen are left untouched.
 */
#include "report/StackedBarChart.h"

#include "report/ReportFonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr qreal kTitleHeight = 18;
constexpr qreal kLegendHeight = 14;
constexpr qreal kAxisWidth = 30;
constexpr qreal kLabelHeight = 13;
constexpr qreal kTextSize = 9;
constexpr int kMostGridLines = 6;
// A count of one stays visible however tall the axis: about three millimetres.
constexpr qreal kLeastBar = 8.5;

struct Axis
{
    int step = 1;
    int lines = 1; // the top is step * lines
};

// The axis just reaching the highest value, in whole-number steps of 1, 2 or 5 times a power
// of ten and at most kMostGridLines lines.
Axis axisFor(int highest)
{
    // Tries steps 1, 2, 5, 10, 20, 50 and so on until the count of lines fits. For highest 23,
    // step 1 needs 23 lines and step 2 needs 12, so step 5 with 5 lines gives a top of 25. For
    // highest 0, lines is forced to 1, giving {1, 1}.
    for (int magnitude = 1;; magnitude *= 10) {
        for (const int factor : {1, 2, 5}) {
            const int step = factor * magnitude;
            const int lines = std::max(1, (highest + step - 1) / step);
            if (lines <= kMostGridLines)
                return {step, lines};
        }
    }
}

// Heights of the two stacked parts: in scale, except that a count above zero is never drawn
// lower than kLeastBar, taken from the other part where that is tall enough.
std::pair<qreal, qreal> barHeights(int lower, int upper, qreal perUnit)
{
    // Bars sit in scale first. A raised part takes its extra height from the other part, so the
    // stack's total height stays as scaled.
    qreal low = lower * perUnit;
    qreal up = upper * perUnit;
    const qreal total = low + up;
    if (upper > 0 && up < kLeastBar) {
        up = kLeastBar;
        // For lower 40, upper 1 and perUnit 2, low is 80 and up is 2, so up becomes 8.5 and low
        // becomes 73.5, keeping the total at 82.
        low = lower > 0 ? std::max(kLeastBar, total - up) : 0;
    }
    if (lower > 0 && low < kLeastBar) {
        low = kLeastBar;
        if (upper > 0)
            up = std::max(kLeastBar, total - low);
    }
    return {low, up};
}

void legendItem(QPainter &painter, QPointF &at, const QColor &color, const QString &name)
{
    // The colour swatch is 8 by 8 and sits 3 below the row's top, with the text 11 to its right.
    painter.fillRect(QRectF(at.x(), at.y() + 3, 8, 8), color);
    painter.setPen(Qt::black);
    const qreal width = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(name);
    painter.drawText(QRectF(at.x() + 11, at.y(), width + 2, kLegendHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, name);
    // Moving the shared point past the text and a gap lets the next call place its item after this
    // one.
    at.rx() += width + 24;
}

} // namespace

void StackedBarChart::draw(QPainter &painter, const QRectF &area) const
{
    painter.save();
    painter.setFont(ReportFonts::font(10, true));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), kTitleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(ReportFonts::font(kTextSize));
    QPointF legend(area.left() + kAxisWidth, area.top() + kTitleHeight);
    legendItem(painter, legend, lowerColor, lowerName);
    legendItem(painter, legend, upperColor, upperName);

    const QRectF plot(area.left() + kAxisWidth, area.top() + kTitleHeight + kLegendHeight + 6,
                      area.width() - kAxisWidth,
                      area.height() - kTitleHeight - kLegendHeight - 6 - kLabelHeight);
    int highest = 0;
    // QList::value gives 0 past a list's end, so lower and upper may be shorter than labels.
    for (qsizetype i = 0; i < labels.size(); ++i)
        highest = std::max(highest, lower.value(i) + upper.value(i));
    const Axis axis = axisFor(highest);

    painter.setPen(QPen(QColor(220, 220, 220), 0.5));
    for (int line = 0; line <= axis.lines; ++line) {
        const qreal y = plot.bottom() - plot.height() * line / axis.lines;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        // The numbers are drawn in black, then the pen goes back to grey for the next grid line.
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y - 7, kAxisWidth - 4, 14),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(axis.step * line));
        painter.setPen(QPen(QColor(220, 220, 220), 0.5));
    }
    painter.setPen(QPen(Qt::black, 0.8));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    // With no labels the axis is still drawn from 0 to 1, and emptyText is centred in the plot.
    if (labels.isEmpty()) {
        painter.drawText(plot, Qt::AlignCenter, emptyText);
        painter.restore();
        return;
    }
    const qreal slot = plot.width() / labels.size();
    // A bar fills 70% of its slot, but never less than 0.5 or more than 36.
    const qreal barWidth = std::clamp<qreal>(slot * 0.7, 0.5, 36);
    const QFontMetricsF metrics(painter.font(), painter.device());
    qreal widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Every n-th label where the bars are too narrow to carry them all.
    const int labelEvery = std::max(1, int(std::ceil((widest + 4) / slot)));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const qreal x = plot.left() + slot * i + (slot - barWidth) / 2;
        const auto [lowerHeight, upperHeight] =
            barHeights(lower.value(i), upper.value(i), plot.height() / (axis.step * axis.lines));
        painter.fillRect(QRectF(x, plot.bottom() - lowerHeight, barWidth, lowerHeight), lowerColor);
        painter.fillRect(
            QRectF(x, plot.bottom() - lowerHeight - upperHeight, barWidth, upperHeight),
            upperColor);
        if (i % labelEvery == 0) {
            painter.setPen(Qt::black);
            // Each label's box is centred on its slot and is as wide as the widest label plus 4,
            // so shown labels never overlap.
            painter.drawText(QRectF(plot.left() + slot * i + slot / 2 - widest / 2 - 2,
                                    plot.bottom() + 1, widest + 4, kLabelHeight),
                             Qt::AlignHCenter | Qt::AlignTop, labels[i]);
        }
    }
    painter.restore();
}
