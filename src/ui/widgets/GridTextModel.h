#pragma once

#include <QIdentityProxyModel>
#include <QList>

class Table;

// The table as a grid shows it: cells as they are, except the columns that hold Unix times,
// which read as a date and time in the locale in force (empty for 0). Only what is shown
// changes; the table and its file keep the numbers.
class GridTextModel final : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit GridTextModel(Table *table, QObject *parent = nullptr);

    void setTimeColumns(const QList<int> &cols);
    const QList<int> &timeColumns() const { return m_timeColumns; }

    // How a Unix time reads in the locale in force.
    static QString timeText(qint32 seconds);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const Table *m_table;
    QList<int> m_timeColumns;
};
