#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>

// Presentation attributes a cell may carry; saved in the Grid table file's attribute records.
// Enumerations are kept as their identifiers, colours as 32-bit colour values.
struct CellAttributes
{
    static constexpr qint32 kClNone = 0x1FFFFFFF;
    static constexpr qint32 kClDefault = 0x20000000;
    static constexpr qint32 kClWindow = static_cast<qint32>(0xFF000005);
    static constexpr qint32 kClWindowText = static_cast<qint32>(0xFF000008);

    bool isBaseCell = true;
    int cellSpanX = -1;
    int cellSpanY = -1;
    QString alignment = QStringLiteral("taLeftJustify");
    qint32 borderColor = 0;
    int borderWidth = 0;
    qint32 brushColor = kClWindow;
    qint32 brushColorTo = kClNone;
    QString brushStyle = QStringLiteral("bsSolid");
    int cellObject = 0;
    qint32 fontColor = kClWindowText;
    QString fontName;
    int fontSize = 8; // points
    QStringList fontStyle;
    QString editor = QStringLiteral("edNormal");
    QString gradientDirection = QStringLiteral("GradientVertical");
    bool readOnly = false;
    QString vAlignment = QStringLiteral("vtaTop");
    bool wordWrap = false;
    int nodeLevel = 0;

    friend bool operator==(const CellAttributes &, const CellAttributes &) = default;
};

// Tables keep each distinct set of attributes once; this finds it.
inline size_t qHash(const CellAttributes &a, size_t seed = 0) noexcept
{
    seed = qHashMulti(seed, a.isBaseCell, a.cellSpanX, a.cellSpanY, a.alignment, a.borderColor,
                      a.borderWidth, a.brushColor, a.brushColorTo, a.brushStyle, a.cellObject);
    seed = qHashMulti(seed, a.fontColor, a.fontName, a.fontSize, a.editor, a.gradientDirection,
                      a.readOnly, a.vAlignment, a.wordWrap, a.nodeLevel);
    return qHashRange(a.fontStyle.cbegin(), a.fontStyle.cend(), seed);
}
