#pragma once

#include "modem/ModemRoles.h"

#include <QString>

class BattProblems;
class Clock;
class DeviceTables;
class EventLog;
class Registrar;

// Turns the SMS a device sends into supervision events: registration ("!!!R"), low battery
// ("020") and battery restored ("021"), recognised by substring.
class SmsEvents final : public SmsReceiver
{
public:
    SmsEvents(const Clock &clock, DeviceTables &devices, EventLog &log, BattProblems &battery,
              Registrar &registrar);

    // phone is the sender exactly as the SMS packet carries it, sms the text after the "#".
    // True when one of the three contents applied. A sender too short to carry a number is
    // ignored.
    bool parseSMS(const QString &phone, const QString &sms) override;

    // The sender's number in national form: the country prefix "+ccc" becomes "0".
    static QString nationalPhone(const QString &phone);

private:
    void setBattery(const QString &code, int row, const QString &value);

    const Clock &m_clock;
    DeviceTables &m_devices;
    EventLog &m_log;
    BattProblems &m_battery;
    Registrar &m_registrar;
};
