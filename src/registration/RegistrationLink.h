#pragma once

#include <QString>

// What registration needs from the modem link: whether the port is open, and the send path
// that frames one packet (it reports a missing port to the operator by itself).
class RegistrationLink
{
public:
    virtual ~RegistrationLink() = default;

    virtual bool isPortOpen() const = 0;
    virtual bool SendDataToModem(const QString &data) = 0;
};
