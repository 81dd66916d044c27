#pragma once

#include <QChar>
#include <QStringView>

#include <optional>

// Chooses the field delimiter from the first two lines of comma-separated text: first a
// candidate found equally often outside quotes in both lines, then equally often at all, then
// the one found most often in either line. Nothing when no candidate occurs at all.
class CsvDelimiter final
{
public:
    static std::optional<QChar> detect(QStringView first, QStringView second);
};
