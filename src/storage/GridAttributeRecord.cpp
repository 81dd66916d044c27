/*
 * Writes one cell's attributes as a record of named properties through GridValueWriter, and reads
 * them back one property at a time. readProperty reads the value of each name it knows into the
 * attributes and returns false, without reading a value, for names it does not know, leaving them
 * to the caller. Identifiers and font-style set members are checked against the GridIdentifiers
 * lists, and an unknown one throws the invalid-property-value error rather than falling back to a
 * default. write emits a fixed order of properties and always ends with HasGraphic false.
 */
#include "storage/GridAttributeRecord.h"

#include "common/VarnelError.h"
#include "storage/GridIdentifiers.h"
#include "storage/GridValueReader.h"
#include "storage/GridValueWriter.h"

namespace {

// The prefix is stripped in readProperty, and the remainder is compared to the bare attribute
// names.
constexpr QByteArrayView kPrefix = "CellProperties.";

// Reads one identifier and maps it through list; an identifier not in the list throws instead of
// being kept as it stands.
QString identifier(GridValueReader &reader, GridIdentifiers::List list)
{
    const std::optional<QString> found = GridIdentifiers::find(list, reader.readIdentifier());
    if (!found)
        throw VarnelError(ErrorText::kInvalidPropertyValue);
    return *found;
}

QStringList fontStyle(GridValueReader &reader)
{
    QStringList styles;
    for (QByteArrayView member : reader.readSet()) {
        const std::optional<QString> found =
            GridIdentifiers::find(GridIdentifiers::fontStyle(), member);
        if (!found)
            throw VarnelError(ErrorText::kInvalidPropertyValue);
        // A member named twice in the set is kept once, in the order of its first appearance.
        if (!styles.contains(*found))
            styles.append(*found);
    }
    return styles;
}

} // namespace

void GridAttributeRecord::write(GridValueWriter &writer, const CellAttributes &a)
{
    writer.beginRecord(kClassName);
    writer.booleanProperty("CellProperties.IsBaseCell", a.isBaseCell);
    writer.integerProperty("CellProperties.CellSpanX", a.cellSpanX);
    writer.integerProperty("CellProperties.CellSpanY", a.cellSpanY);
    writer.identifierProperty("CellProperties.Alignment", a.alignment);
    writer.colorProperty("CellProperties.BorderColor", a.borderColor);
    writer.integerProperty("CellProperties.BorderWidth", a.borderWidth);
    writer.colorProperty("CellProperties.BrushColor", a.brushColor);
    writer.colorProperty("CellProperties.BrushColorTo", a.brushColorTo);
    writer.identifierProperty("CellProperties.BrushStyle", a.brushStyle);
    writer.integerProperty("CellProperties.CellObject", a.cellObject);
    writer.colorProperty("CellProperties.FontColor", a.fontColor);
    // An empty font name is not written, so reading such a record leaves fontName as the caller's
    // CellAttributes already held it.
    if (!a.fontName.isEmpty())
        writer.stringProperty("CellProperties.FontName", a.fontName);
    writer.integerProperty("CellProperties.FontSize", a.fontSize);
    writer.setProperty("CellProperties.FontStyle", a.fontStyle);
    writer.identifierProperty("CellProperties.Editor", a.editor);
    writer.identifierProperty("CellProperties.GradientDirection", a.gradientDirection);
    writer.booleanProperty("CellProperties.ReadOnly", a.readOnly);
    writer.identifierProperty("CellProperties.VAlignment", a.vAlignment);
    writer.booleanProperty("CellProperties.WordWrap", a.wordWrap);
    writer.integerProperty("CellProperties.NodeLevel", a.nodeLevel);
    // Always false, matching readProperty, which rejects a record whose HasGraphic is true.
    writer.booleanProperty("HasGraphic", false);
    writer.endRecord();
}

bool GridAttributeRecord::readProperty(GridValueReader &reader, QByteArrayView name,
                                       CellAttributes &a)
{
    // HasGraphic carries no prefix, so it is compared as a whole name before the prefix test.
    if (isName(name, "HasGraphic")) {
        // Graphic records are never written by this program and their layout is unknown
        // here; reading on would misread them as cells.
        if (reader.readBoolean())
            throw VarnelError(ErrorText::kInvalidPropertyValue);
        return true;
    }
    // Any other name outside the prefix returns false before its value is read, so the reader
    // still stands at that value for the caller.
    if (!name.startsWith(kPrefix))
        return false;
    const QByteArrayView attribute = name.sliced(kPrefix.size());
    if (isName(attribute, "IsBaseCell"))
        a.isBaseCell = reader.readBoolean();
    else if (isName(attribute, "CellSpanX"))
        a.cellSpanX = reader.readInteger();
    else if (isName(attribute, "CellSpanY"))
        a.cellSpanY = reader.readInteger();
    else if (isName(attribute, "Alignment"))
        a.alignment = identifier(reader, GridIdentifiers::alignment());
    else if (isName(attribute, "BorderColor"))
        a.borderColor = reader.readColor();
    else if (isName(attribute, "BorderWidth"))
        a.borderWidth = reader.readInteger();
    else if (isName(attribute, "BrushColor"))
        a.brushColor = reader.readColor();
    else if (isName(attribute, "BrushColorTo"))
        a.brushColorTo = reader.readColor();
    else if (isName(attribute, "BrushStyle"))
        a.brushStyle = identifier(reader, GridIdentifiers::brushStyle());
    else if (isName(attribute, "CellObject"))
        a.cellObject = reader.readInteger();
    else if (isName(attribute, "FontColor"))
        a.fontColor = reader.readColor();
    else if (isName(attribute, "FontName"))
        a.fontName = reader.readString();
    else if (isName(attribute, "FontSize"))
        a.fontSize = reader.readInteger();
    else if (isName(attribute, "FontStyle"))
        a.fontStyle = fontStyle(reader);
    else if (isName(attribute, "Editor"))
        a.editor = identifier(reader, GridIdentifiers::editor());
    else if (isName(attribute, "GradientDirection"))
        a.gradientDirection = identifier(reader, GridIdentifiers::gradientDirection());
    else if (isName(attribute, "ReadOnly"))
        a.readOnly = reader.readBoolean();
    else if (isName(attribute, "VAlignment"))
        a.vAlignment = identifier(reader, GridIdentifiers::vAlignment());
    else if (isName(attribute, "WordWrap"))
        a.wordWrap = reader.readBoolean();
    else if (isName(attribute, "NodeLevel"))
        a.nodeLevel = reader.readInteger();
    else
        return false;
    // Reached only after a known attribute's value was read into a; an unknown name after the
    // prefix returned false above without reading its value.
    return true;
}
