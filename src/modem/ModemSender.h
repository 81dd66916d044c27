#pragma once

#include <QString>

// The send path: frames S as one packet and writes it. False when the port does not exist
// (the operator has been told); throws VarnelError when the port cannot be opened or written.
class ModemSender
{
public:
    virtual ~ModemSender() = default;
    virtual bool SendDataToModem(const QString &s) = 0;
};
