#pragma once

#include "storage/ClientImportTarget.h"

#include <QString>

class DeviceTableSaver;
class MessageCatalogue;
class Table;

// The Client table and the Device table derived from it: headers, the two rebuilds of the
// Device table, adding and removing clients, and saving the Client table.
class ClientTables : public ClientImportTarget
{
public:
    static constexpr int kClientCols = 3;
    static constexpr int kDeviceCols = 5;
    static constexpr int kNameWidth = 316;
    static constexpr int kPhoneWidth = 242;

    // problems is the Problem list; removing the last client blanks its first row. clientsFile
    // is where SaveClients writes: "clients.dbt" in the program directory.
    ClientTables(Table &clients, Table &devices, Table &problems, const MessageCatalogue &messages,
                 DeviceTableSaver &saver, QString clientsFile);

    Table &clientTable() override { return m_clients; }

    void SetClientHeaders() override;

    // Full rebuild: one device row per distinct client phone, every Status and Battery emptied.
    void AddToDevices();

    // Rebuild that keeps the Status and Battery cells of each row position; positions the
    // table did not have before start empty, so no cut-off marks reappear on another device.
    void LoadClient() override;

    // Writes the whole Client table, header row and cell attributes included.
    void SaveClients() override;

    bool hasClientPhone(const QString &phone) const;

    // Puts a client into the blank only row, else after the last row.
    void addClient(const QString &name, const QString &phone);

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
};
