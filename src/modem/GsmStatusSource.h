#pragma once

// The GSM status byte of the controller's last status report (1 exactly means GSM ready), and
// whether the port to the controller is open.
class GsmStatusSource
{
public:
    virtual ~GsmStatusSource() = default;
    virtual int GSMStatus() const = 0;
    virtual bool portOpen() const = 0;
};
