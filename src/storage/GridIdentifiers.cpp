/*
 * Holds the identifier lists of the enumerations and sets in cell attribute records, and finds a
 * name in one of them. Each accessor returns a span over a constant array, so a list is cheap to
 * pass and stays valid for the whole run. find compares names case-insensitively and returns the
 * spelling stored in the list, so "TACENTER" in a file loads as "taCenter".
 */
#include "storage/GridIdentifiers.h"

namespace {

// Each array holds the exact spellings that find returns. No two entries in any list are equal
// when case is ignored.
constexpr const char *kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};

constexpr const char *kBrushStyle[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                       "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};

// This is the longest list. find walks it from the start, but the length test skips most entries
// without comparing their characters.
constexpr const char *kEditor[] = {"edNormal",
                                   "edSpinEdit",
                                   "edComboEdit",
                                   "edComboList",
                                   "edEditBtn",
                                   "edCheckBox",
                                   "edDateEdit",
                                   "edDateEditUpDown",
                                   "edTimeEdit",
                                   "edButton",
                                   "edDataCheckBox",
                                   "edNumeric",
                                   "edPositiveNumeric",
                                   "edFloat",
                                   "edCapital",
                                   "edMixedCase",
                                   "edPassword",
                                   "edUnitEditBtn",
                                   "edLowerCase",
                                   "edUpperCase",
                                   "edFloatSpinEdit",
                                   "edTimeSpinEdit",
                                   "edDateSpinEdit",
                                   "edNumericEditBtn",
                                   "edFloatEditBtn",
                                   "edCustom",
                                   "edRichEdit",
                                   "edNone",
                                   "edDateTimeEdit",
                                   "edValidChars",
                                   "edTrackbarDropDown",
                                   "edMemoDropDown",
                                   "edCalculatorDropDown",
                                   "edTimePickerDropDown",
                                   "edDetailDropDown",
                                   "edGridDropDown",
                                   "edColorPickerDropDown",
                                   "edImagePickerDropDown",
                                   "edAdvGridDropDown",
                                   "edControlDropDown",
                                   "edPositiveFloat",
                                   "edNumericUnitEditBtn",
                                   "edFloatUnitEditBtn",
                                   "edMaskEditBtn"};

// These names have no short lower-case prefix like the other lists. find treats them the same way.
constexpr const char *kGradientDirection[] = {"GradientVertical", "GradientHorizontal"};

// The vertical counterpart of kAlignment, with three names.
constexpr const char *kVAlignment[] = {"vtaTop", "vtaCenter", "vtaBottom"};

// Only these four names are in the font style list.
constexpr const char *kFontStyle[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

} // namespace

// The span takes its size from the array at compile time, so alignment().size() is 3. The other
// accessors work the same way.
GridIdentifiers::List GridIdentifiers::alignment()
{
    return kAlignment;
}

GridIdentifiers::List GridIdentifiers::brushStyle()
{
    return kBrushStyle;
}

GridIdentifiers::List GridIdentifiers::editor()
{
    return kEditor;
}

GridIdentifiers::List GridIdentifiers::gradientDirection()
{
    return kGradientDirection;
}

GridIdentifiers::List GridIdentifiers::vAlignment()
{
    return kVAlignment;
}

GridIdentifiers::List GridIdentifiers::fontStyle()
{
    return kFontStyle;
}

std::optional<QString> GridIdentifiers::find(List list, QByteArrayView name)
{
    // Walks the list in order and returns at the first match. No list has two names that differ
    // only in case, so the order never changes the result.
    for (const char *identifier : list) {
        // Only a name of the same length can match: most are told apart without comparing.
        const QByteArrayView known(identifier);
        if (known.size() == name.size() && name.compare(known, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(identifier);
    }
    // A name outside the list gives nothing. So does an empty name, because no identifier is
    // empty.
    return std::nullopt;
}
