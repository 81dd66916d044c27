#include "config/Settings.h"

#include <algorithm>

void Settings::setSupervisionTime(double seconds)
{
    m_supervisionTime = std::clamp(seconds, kMinSupervisionTime, kMaxSupervisionTime);
}

void Settings::setBackupDays(double days)
{
    m_backupDays = std::clamp(days, kMinBackupDays, kMaxBackupDays);
}

void Settings::setPortList(const QStringList &entries)
{
    m_portList = entries;
    m_comIndex = -1;
}

void Settings::setComIndex(int index)
{
    if (index >= 0 && index < m_portList.size()) {
        m_comIndex = index;
        m_portText = m_portList[index];
    } else {
        m_comIndex = -1;
    }
}
