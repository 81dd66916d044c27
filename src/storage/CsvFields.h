#pragma once

#include <QChar>
#include <QStringList>
#include <QStringView>

#include <optional>

// Splits one line of comma-separated text into its fields. Without a delimiter the whole line
// is one field.
class CsvFields
{
public:
    // Fills fields (emptied first, its storage reused from line to line).
    static void split(QStringView line, std::optional<QChar> delimiter, QStringList &fields);
};
