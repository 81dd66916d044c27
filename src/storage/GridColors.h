#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The colour identifiers of the Grid table file: the named plain colours, the system colours
// (255 in the top byte, the index in the lowest) and the two special values.
class GridColors final
{
public:
    // The identifier for a colour value, or an empty string when it has no name.
    static QByteArrayView nameOf(qint32 value);
    // The value of a colour identifier (case-insensitive), or nothing when it is unknown.
    static std::optional<qint32> valueOf(QByteArrayView name);
};
