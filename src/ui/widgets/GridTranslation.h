#pragma once

#include <QString>

class GridView;
class SearchFooter;
class TranslationList;

// Registers a grid's block of 18 translatable properties: its column headers and its search
// bar's captions, hints and result format take effect; the rest belong to grid features this
// console does not have and are accepted without effect.
namespace GridTranslation {
bool addGridBlock(TranslationList &list, int firstId, const QString &gridName, GridView *grid,
                  SearchFooter *footer);
} // namespace GridTranslation
