#pragma once

// Writes the Device table to its file; every rebuild of the Device table ends with it.
class DeviceTableSaver
{
public:
    virtual ~DeviceTableSaver() = default;

    // Throws VarnelError with the file layer's message when the file cannot be written.
    virtual void SaveStatusTable() = 0;
};
