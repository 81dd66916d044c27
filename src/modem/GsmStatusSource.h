#pragma once

// The GSM status byte of the controller's last status report; 1 exactly means GSM ready.
class GsmStatusSource
{
public:
    virtual ~GsmStatusSource() = default;
    virtual int GSMStatus() const = 0;
};
