#pragma once

#include <QString>

// The registration side as SMS handling sees it: a registration SMS hands the sender's number
// (national form) over; true means a client was added, and name is what to record for it.
class Registrar
{
public:
    virtual ~Registrar() = default;
    virtual bool AddRegister(const QString &phone, QString &name) = 0;
};
