#pragma once

// The port as the settings command sees it: closed while the settings window is open and
// opened again, under the number chosen there, when the operator confirms.
class PortSwitch
{
public:
    virtual ~PortSwitch() = default;
    virtual bool isOpen() const = 0;
    virtual bool PortPresent(int n) const = 0;
    virtual void setComNumber(int n) = 0;
    // Connects when closed, disconnects when open.
    virtual void PortOpenClose() = 0;
};
