/*
 * Shows the table's cells unchanged except in the chosen time columns, whose numbers the display
 * role turns into a locale date and time. The table itself still holds the numbers.
 */
#include "ui/widgets/GridTextModel.h"

#include "common/Table.h"
#include "common/UnixTime.h"

#include <QLocale>

using namespace Qt::StringLiterals;

GridTextModel::GridTextModel(Table *table, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_table(table)
{
    setSourceModel(table);
}

void GridTextModel::setTimeColumns(const QList<int> &cols)
{
    m_timeColumns = cols;
    // The check keeps an empty model from building a range from row or column -1. Every cell is
    // reported so that views repaint the time columns.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

QString GridTextModel::timeText(qint32 seconds)
{
    if (seconds == 0)
        return {};
    // Built on each call, so a change of default locale shows at the next repaint.
    const QLocale locale;
    return locale.toString(UnixTime::toLocal(seconds), locale.dateFormat(QLocale::ShortFormat) +
                                                           u' ' +
                                                           locale.timeFormat(QLocale::ShortFormat));
}

QVariant GridTextModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid() && m_timeColumns.contains(index.column()))
        return timeText(m_table->intAt(index.column(), index.row() + 1));
    return QIdentityProxyModel::data(index, role);
}
