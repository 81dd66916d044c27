#pragma once

#include "storage/FileWorker.h"

#include <QString>

class Clock;
class OperatorChannel;
class Table;

// "clients.dbt", the Client table's file in the program directory, and its one writer: read at
// start-up and after a restore, written from a snapshot on its worker.
class ClientsFile final
{
public:
    // A failure to write the file is reported to the operator through operatorChannel.
    ClientsFile(Table &clients, QString path, const Clock &clock, OperatorChannel &operatorChannel);

    const QString &path() const { return m_path; }

    // Loads the file when it exists; true when the table came from it. The table is then set to
    // its three columns. A file that fails to load is copied aside unchanged, the table starts
    // empty and the error, naming the file and its copy, is thrown.
    bool load();
    // Has the whole table, header row and cell attributes included, written from a snapshot
    // taken now, on the worker; a file that cannot be written is reported and stays as it was.
    // A name whose damaged content exists nowhere else is not written.
    void save();
    // Waits until every save asked for so far is done.
    void waitForWrites() { m_writes.waitForWrites(); }

private:
    Table &m_clients;
    QString m_path;
    const Clock &m_clock;
    // Last member, so it is destroyed first: it waits for a save under way.
    FileWorker m_writes;
};
