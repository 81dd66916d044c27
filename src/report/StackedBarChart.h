#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// A bar chart of two stacked series with a title, a value axis and a legend, drawn with plain
// painting so a report needs no chart library.
struct StackedBarChart
{
    QString title;
    QString emptyText; // shown instead of bars when there are none
    QStringList labels;
    QList<int> lower;
    QList<int> upper;
    QString lowerName;
    QString upperName;
    QColor lowerColor;
    QColor upperColor;

    void draw(QPainter &painter, const QRectF &area) const;
};
