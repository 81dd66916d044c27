#include "config/Settings.h"

#include <QSysInfo>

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

void Settings::setSiteName(const QString &name)
{
    QString line = name.left(kMaxSiteName);
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    m_siteName = line.trimmed();
}

QString Settings::site() const
{
    return m_siteName.isEmpty() ? QSysInfo::machineHostName() : m_siteName;
}
