#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>

// The identifier sets of the enumerations and sets in cell attribute records.
class GridIdentifiers final
{
public:
    using List = std::span<const char *const>;

    static List alignment();
    static List brushStyle();
    static List editor();
    static List gradientDirection();
    static List vAlignment();
    static List fontStyle();

    // The identifier of the list that matches name case-insensitively, in its listed spelling.
    static std::optional<QString> find(List list, QByteArrayView name);
};
