/*
 * Enforces the rules on the settings values: the two spin-box values are clamped into their
 * ranges, the port selection is dropped when it does not fit the list, and the site name is cut to
 * one trimmed line.
 */
#include "config/Settings.h"

#include "common/PlainText.h"

#include <QSysInfo>

#include <algorithm>

void Settings::setSupervisionTime(double seconds)
{
    // For example, 5 seconds is stored as 10 and 500 as 300.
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

void Settings::setSiteName(const QString &name)
{
    // The name is cut to kMaxSiteName before flattening and trimming, so a name with trailing
    // blanks ends up shorter than that.
    m_siteName = PlainText::oneLine(name.left(kMaxSiteName)).trimmed();
}

QString Settings::site() const
{
    return m_siteName.isEmpty() ? QSysInfo::machineHostName() : m_siteName;
}
