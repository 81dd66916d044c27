/*
 * Maps the colour values of the Grid table file to their identifiers and back, using one constant
 * table that both directions search from the start. Plain colours put red in the lowest byte,
 * green in the next and blue in the third. System colours put 0xFF in the top byte and their index
 * in the lowest. The writer's colorProperty uses nameOf, and the reader's readColor uses valueOf.
 */
#include "storage/GridColors.h"

#include <array>

namespace {

struct NamedColor
{
    const char *name;
    quint32 value;
};

// Red goes in the lowest byte, so rgb(128, 0, 0) is 0x000080 and rgb(0, 0, 128) is 0x800000.
constexpr quint32 rgb(quint32 red, quint32 green, quint32 blue)
{
    return red | (green << 8) | (blue << 16);
}

// system(15) is 0xFF00000F. Index 25 has no entry, so that value has no name and is written as a
// plain integer.
constexpr quint32 system(quint32 index)
{
    return 0xFF000000u | index;
}

// Each value here appears once, so the order of entries only sets how long a search takes, never
// which name is found.
constexpr std::array kColors{
    NamedColor{"clBlack", rgb(0, 0, 0)},
    NamedColor{"clMaroon", rgb(128, 0, 0)},
    NamedColor{"clGreen", rgb(0, 128, 0)},
    NamedColor{"clOlive", rgb(128, 128, 0)},
    NamedColor{"clNavy", rgb(0, 0, 128)},
    NamedColor{"clPurple", rgb(128, 0, 128)},
    NamedColor{"clTeal", rgb(0, 128, 128)},
    NamedColor{"clGray", rgb(128, 128, 128)},
    NamedColor{"clSilver", rgb(192, 192, 192)},
    NamedColor{"clRed", rgb(255, 0, 0)},
    NamedColor{"clLime", rgb(0, 255, 0)},
    NamedColor{"clYellow", rgb(255, 255, 0)},
    NamedColor{"clBlue", rgb(0, 0, 255)},
    NamedColor{"clFuchsia", rgb(255, 0, 255)},
    NamedColor{"clAqua", rgb(0, 255, 255)},
    NamedColor{"clWhite", rgb(255, 255, 255)},
    NamedColor{"clMoneyGreen", rgb(192, 220, 192)},
    NamedColor{"clSkyBlue", rgb(166, 202, 240)},
    NamedColor{"clCream", rgb(255, 251, 240)},
    NamedColor{"clMedGray", rgb(160, 160, 164)},
    NamedColor{"clScrollBar", system(0)},
    NamedColor{"clBackground", system(1)},
    NamedColor{"clActiveCaption", system(2)},
    NamedColor{"clInactiveCaption", system(3)},
    NamedColor{"clMenu", system(4)},
    NamedColor{"clWindow", system(5)},
    NamedColor{"clWindowFrame", system(6)},
    NamedColor{"clMenuText", system(7)},
    NamedColor{"clWindowText", system(8)},
    NamedColor{"clCaptionText", system(9)},
    NamedColor{"clActiveBorder", system(10)},
    NamedColor{"clInactiveBorder", system(11)},
    NamedColor{"clAppWorkSpace", system(12)},
    NamedColor{"clHighlight", system(13)},
    NamedColor{"clHighlightText", system(14)},
    NamedColor{"clBtnFace", system(15)},
    NamedColor{"clBtnShadow", system(16)},
    NamedColor{"clGrayText", system(17)},
    NamedColor{"clBtnText", system(18)},
    NamedColor{"clInactiveCaptionText", system(19)},
    NamedColor{"clBtnHighlight", system(20)},
    NamedColor{"cl3DDkShadow", system(21)},
    NamedColor{"cl3DLight", system(22)},
    NamedColor{"clInfoText", system(23)},
    NamedColor{"clInfoBk", system(24)},
    NamedColor{"clHotLight", system(26)},
    NamedColor{"clGradientActiveCaption", system(27)},
    NamedColor{"clGradientInactiveCaption", system(28)},
    NamedColor{"clMenuHighlight", system(29)},
    NamedColor{"clMenuBar", system(30)},
    NamedColor{"clNone", 0x1FFFFFFFu},
    NamedColor{"clDefault", 0x20000000u},
};

} // namespace

QByteArrayView GridColors::nameOf(qint32 value)
{
    for (const NamedColor &color : kColors) {
        // The signed value is compared as unsigned, so system(15) read back as the qint32
        // -16777201 still matches.
        if (color.value == static_cast<quint32>(value))
            return color.name;
    }
    // An empty view tells colorProperty to write the value as a number.
    return {};
}

std::optional<qint32> GridColors::valueOf(QByteArrayView name)
{
    for (const NamedColor &color : kColors) {
        // Only a name of the same length can match: most are told apart without comparing.
        const QByteArrayView known(color.name);
        // Case is ignored, so "CLRED" gives the value of clRed.
        if (known.size() == name.size() && name.compare(known, Qt::CaseInsensitive) == 0)
            return static_cast<qint32>(color.value);
    }
    // An unknown name gives nothing, and readColor turns that into an invalid property value.
    return std::nullopt;
}
