#pragma once

#include <QList>
#include <QStringList>

// Reads the table "contacts" of an SQLite database file: the column names first, then every
// row, columns in declared order, values as text (integers decimal, NULL empty). The file is
// opened read-only and never created; the database layer's message is thrown as VarnelError.
class ContactsReader final
{
public:
    static QList<QStringList> read(const QString &databaseFile);
};
