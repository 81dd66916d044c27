#include "storage/OpenDialogFilter.h"

QStringList OpenDialogFilter::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // Several masks are separated by ";" here and by blanks in a file dialog.
        const QString masks = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ').trimmed();
        if (masks.isEmpty())
            continue;
        // Descriptions usually name their masks already, as in "Data base(*.db)"; the dialog
        // reads the masks from the last parentheses, so they are added only when missing.
        const QString named = u'(' + masks + u')';
        filters.append(description.endsWith(named) ? description : description + u' ' + named);
    }
    return filters;
}
