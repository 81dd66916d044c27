#pragma once

class Table;

// The Client table and the registration operations an import ends with.
class ClientImportTarget
{
public:
    virtual ~ClientImportTarget() = default;

    virtual Table &clientTable() = 0;
    virtual void SetClientHeaders() = 0;
    virtual void SaveClients() = 0;
    // Renumbers the clients and rebuilds and saves the Device table.
    virtual void LoadClient() = 0;
};
