#pragma once

#include <QString>

class ClientImportTarget;

// Replaces the Client table with the contacts of an SQLite database, by way of "imptemp.csv"
// in the working directory. Nothing is sent to the controller.
class ContactImport final
{
public:
    static inline const QString kCsvName = QStringLiteral("imptemp.csv");

    ContactImport(const QString &workingDir, ClientImportTarget &target);

    QString csvFileName() const;

    // Writes the table "contacts" of the database into "imptemp.csv"; every failure throws.
    bool ImportDB(const QString &databaseFile);
    // The whole import of a chosen file: on any failure before the Client table is replaced,
    // the table stays as it was.
    void importContacts(const QString &databaseFile);

private:
    QString m_workingDir;
    ClientImportTarget &m_target;
};
