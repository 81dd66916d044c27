#pragma once

#include <QString>

// The link as the periodic test sees it: sends one command ("D" and a phone) to the controller.
class TestCallSender
{
public:
    virtual ~TestCallSender() = default;
    virtual void SendMessageToModem(const QString &cmd, const QString &phone) = 0;
};
