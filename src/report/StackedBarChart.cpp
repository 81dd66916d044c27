#include "report/StackedBarChart.h"

#include "report/ReportFonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kTitleHeight = 18;
constexpr qreal kLegendHeight = 14;
constexpr qreal kAxisWidth = 26;
constexpr qreal kLabelHeight = 12;
constexpr int kGridLines = 4;

// The smallest of 1, 2 and 5 times a power of ten that, times the grid lines, reaches value.
int niceTop(int value)
{
    const int step = std::max(1, (value + kGridLines - 1) / kGridLines);
    int magnitude = 1;
    while (magnitude * 10 <= step)
        magnitude *= 10;
    for (const int factor : {1, 2, 5, 10}) {
        if (factor * magnitude >= step)
            return factor * magnitude * kGridLines;
    }
    return step * kGridLines;
}

void legendItem(QPainter &painter, QPointF &at, const QColor &color, const QString &name)
{
    painter.fillRect(QRectF(at.x(), at.y() + 3, 8, 8), color);
    painter.setPen(Qt::black);
    const qreal width = QFontMetricsF(painter.font()).horizontalAdvance(name);
    painter.drawText(QRectF(at.x() + 11, at.y(), width + 2, kLegendHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, name);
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
    painter.setFont(ReportFonts::font(7));
    QPointF legend(area.left() + kAxisWidth, area.top() + kTitleHeight);
    legendItem(painter, legend, lowerColor, lowerName);
    legendItem(painter, legend, upperColor, upperName);

    const QRectF plot(area.left() + kAxisWidth, area.top() + kTitleHeight + kLegendHeight + 6,
                      area.width() - kAxisWidth,
                      area.height() - kTitleHeight - kLegendHeight - 6 - kLabelHeight);
    int highest = 0;
    for (qsizetype i = 0; i < labels.size(); ++i)
        highest = std::max(highest, lower.value(i) + upper.value(i));
    const int top = niceTop(highest);

    painter.setPen(QPen(QColor(220, 220, 220), 0.5));
    for (int line = 0; line <= kGridLines; ++line) {
        const qreal y = plot.bottom() - plot.height() * line / kGridLines;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y - 6, kAxisWidth - 4, 12),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(top * line / kGridLines));
        painter.setPen(QPen(QColor(220, 220, 220), 0.5));
    }
    painter.setPen(QPen(Qt::black, 0.8));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    if (labels.isEmpty()) {
        painter.drawText(plot, Qt::AlignCenter, emptyText);
        painter.restore();
        return;
    }
    const qreal slot = plot.width() / labels.size();
    const qreal barWidth = std::clamp<qreal>(slot * 0.7, 0.5, 36);
    const QFontMetricsF metrics(painter.font());
    qreal widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Every n-th label where the bars are too narrow to carry them all.
    const int labelEvery = std::max(1, int(std::ceil((widest + 4) / slot)));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const qreal x = plot.left() + slot * i + (slot - barWidth) / 2;
        const qreal lowerHeight = plot.height() * lower.value(i) / top;
        const qreal upperHeight = plot.height() * upper.value(i) / top;
        painter.fillRect(QRectF(x, plot.bottom() - lowerHeight, barWidth, lowerHeight), lowerColor);
        painter.fillRect(
            QRectF(x, plot.bottom() - lowerHeight - upperHeight, barWidth, upperHeight),
            upperColor);
        if (i % labelEvery == 0) {
            painter.setPen(Qt::black);
            painter.drawText(QRectF(plot.left() + slot * i + slot / 2 - widest / 2 - 2,
                                    plot.bottom() + 1, widest + 4, kLabelHeight),
                             Qt::AlignHCenter | Qt::AlignTop, labels[i]);
        }
    }
    painter.restore();
}
