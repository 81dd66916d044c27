#pragma once

#include "storage/ClientImportTarget.h"

#include <QString>

class ClientsFile;
class DeviceTableSaver;
class MessageCatalogue;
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
    // writes the Client table to "clients.dbt".
    ClientTables(Table &clients, Table &devices, Table &problems, const MessageCatalogue &messages,
                 DeviceTableSaver &saver, ClientsFile &clientsFile);

    Table &clientTable() override { return m_clients; }

    void SetClientHeaders() override;

    // Both rebuilds keep each device's Status and Battery by its phone; a phone new to the
    // table starts empty, and marks of cut-off rows never come back.

    // Full rebuild: one device row per distinct client phone.
    void AddToDevices();

    // Rebuild with one device row per client that has a phone, formatting the number column.
    void LoadClient() override;

    // Writes the headers a blank row 0 lacks, then has the whole Client table written to
    // "clients.dbt" from a snapshot taken now (ClientsFile::save).
    void SaveClients() override;
    // Waits until every save asked for so far is done.
    void waitForSaves();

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
    ClientsFile &m_file;
};
