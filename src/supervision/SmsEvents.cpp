#include "supervision/SmsEvents.h"

#include "common/Clock.h"
#include "common/UnixTime.h"
#include "supervision/BattProblems.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "supervision/Registrar.h"

using namespace Qt::StringLiterals;

namespace {

// "+359" (or any three characters and the one replaced by "0") before the nine digits.
constexpr int kPrefixLength = 3;

} // namespace

SmsEvents::SmsEvents(const Clock &clock, DeviceTables &devices, EventLog &log,
                     BattProblems &battery, Registrar &registrar)
    : m_clock(clock)
    , m_devices(devices)
    , m_log(log)
    , m_battery(battery)
    , m_registrar(registrar)
{
}

QString SmsEvents::nationalPhone(const QString &phone)
{
    if (phone.size() <= kPrefixLength)
        return {};
    QString national = phone.mid(kPrefixLength);
    national[0] = u'0';
    return national;
}

bool SmsEvents::parseSMS(const QString &phone, const QString &sms)
{
    const QString national = nationalPhone(phone);
    if (national.isEmpty())
        return false;
    bool result = false;
    if (sms.contains(u"!!!R")) {
        QString name;
        if (m_registrar.AddRegister(national, name))
            m_log.AddToLog(u"027", m_devices.eventDeviceOf(national, name));
        result = true;
    }
    int row = 0;
    if (sms.contains(u"020") && m_devices.FindPhone(national, row)) {
        result = true;
        setBattery(u"020"_s, row, QString::number(UnixTime::toInt32(m_clock.now())));
    }
    if (sms.contains(u"021") && m_devices.FindPhone(national, row)) {
        result = true;
        setBattery(u"021"_s, row, QString());
    }
    return result;
}

void SmsEvents::setBattery(const QString &code, int row, const QString &value)
{
    Table &devices = m_devices.devices();
    m_log.AddToLog(code, m_devices.eventDevice(row));
    // The list and the file follow by what this one mark changed, not by a pass over every
    // device: a burst of reports costs what its marks cost.
    const quint64 before = devices.revision();
    m_devices.markBattery(row, value);
    m_battery.batteryMarked(row, before);
}
