#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// Splits lines of comma-separated text into their fields. Without a delimiter the whole line
// is one field.
class CsvFields final
{
public:
    // Given a field whose quotes or 0x0B had to be undone, returns a view of it that lasts as
    // long as the caller needs the fields.
    using Keep = std::function<QStringView(QStringView built)>;

    explicit CsvFields(Keep keep);

    // Appends the fields of line to fields as views: into line where a field is a stretch of it
    // as it stands, else what keep returned. Without marks the line is known to hold no 0x0B.
    void split(QStringView line, std::optional<QChar> delimiter, bool marks,
               std::vector<QStringView> &fields);

private:
    Keep m_keep;
    QString m_built; // reused from field to field
};
