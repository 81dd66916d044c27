#pragma once

// Writes the Device table to its file; every rebuild of the Device table ends with it.
class DeviceTableSaver
{
public:
    virtual ~DeviceTableSaver() = default;

    // A file that cannot be written is reported to the operator, not thrown.
    virtual void SaveStatusTable() = 0;
};
