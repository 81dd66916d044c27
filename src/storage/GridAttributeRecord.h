#pragma once

#include "common/CellAttributes.h"

#include <QByteArrayView>

class GridValueReader;
class GridValueWriter;

// The cell attribute record ("TGridCellPropIO"): every attribute under "CellProperties.<name>",
// in a fixed order, then "HasGraphic".
class GridAttributeRecord final
{
public:
    static constexpr QByteArrayView kClassName = "TGridCellPropIO";

    static void write(GridValueWriter &writer, const CellAttributes &attributes);
    // Reads the value of the named property into attributes; false for a name the record
    // does not have (the value is then left unread).
    static bool readProperty(GridValueReader &reader, QByteArrayView name,
                             CellAttributes &attributes);
};
