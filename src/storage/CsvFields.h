#pragma once

#include <QChar>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <optional>

// Splits one line of comma-separated text into its fields. Without a delimiter the whole line
// is one field.
class CsvFields
{
public:
    // Fills fields (emptied first, its storage reused from line to line) with views: into line
    // where a field is a stretch of it as it stands, else into a text of built (also emptied
    // first) where quotes or 0x0B had to be undone. Without marks the line is known to hold
    // no 0x0B.
    static void split(QStringView line, std::optional<QChar> delimiter, bool marks,
                      QList<QStringView> &fields, QStringList &built);
};
