#pragma once

#include "storage/ClientImportTarget.h"
#include "storage/FileWorker.h"

#include <QString>

class DeviceTableSaver;
class MessageCatalogue;
class OperatorChannel;
class Table;

// The Client table and the Device table derived from it: headers, the two rebuilds of the
// Device table, adding and removing clients, and saving the Client table.
class ClientTables final : public ClientImportTarget
{
public:
    static constexpr int kClientCols = 3;
    static constexpr int kDeviceCols = 5;
    static constexpr int kNameWidth = 316;
    static constexpr int kPhoneWidth = 242;

    // problems is the Problem list; removing the last client blanks its first row. clientsFile
    // is where SaveClients writes: "clients.dbt" in the program directory. A failure to write
    // it is reported to the operator through operatorChannel.
    ClientTables(Table &clients, Table &devices, Table &problems, const MessageCatalogue &messages,
                 DeviceTableSaver &saver, QString clientsFile, OperatorChannel &operatorChannel);

    Table &clientTable() override { return m_clients; }

    void SetClientHeaders() override;

    // Both rebuilds keep each device's Status and Battery by its phone; a phone new to the
    // table starts empty, and marks of cut-off rows never come back.

    // Full rebuild: one device row per distinct client phone.
    void AddToDevices();

    // Rebuild with one device row per client that has a phone, formatting the number column.
    void LoadClient() override;

    // Has the whole Client table, header row and cell attributes included, written from a
    // snapshot taken now, on the file's worker; a file that cannot be written is reported and
    // stays as it was.
    void SaveClients() override;
    // Waits until every save asked for so far is done.
    void waitForSaves() { m_writes.waitForWrites(); }

    bool hasClientPhone(const QString &phone) const;

    // Puts a client into the blank only row, else after the last row.
    void addClient(const QString &name, const QString &phone);

    struct Client
    {
        QString name;
        QString phone;
    };
    // The client of the current row; empty for the blank only row.
    Client currentClient() const;

    // Removes the current client row (the last one is blanked instead), renumbers, rebuilds.
    void removeCurrentClient();

private:
    void renumberClients();

    Table &m_clients;
    Table &m_devices;
    Table &m_problems;
    const MessageCatalogue &m_messages;
    DeviceTableSaver &m_saver;
    QString m_clientsFile;
    // Last member, so it is destroyed first: it waits for a save under way.
    FileWorker m_writes;
};
