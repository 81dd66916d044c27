#pragma once

#include <QStringList>

// The values the settings window and the main window hold while the program runs. The two
// spin-box values never leave their ranges, and the port list selection behaves like the
// drop-down list that shows it: an index the list does not have selects nothing.
class Settings final
{
public:
    static constexpr double kMinSupervisionTime = 10;
    static constexpr double kMaxSupervisionTime = 300;
    static constexpr double kMinBackupDays = 1;
    static constexpr double kMaxBackupDays = 10;

    quint16 comNumber = 0; // 0: no port
    bool language = false; // set while English is in force
    bool supervision = true;
    bool backup = true;   // automatic backups at start-up and daily
    qint64 lastAlarm = 0; // Unix time of the last periodic test
    qint64 nextAlarm = 0; // Unix time of the next periodic test

    double supervisionTime() const { return m_supervisionTime; }
    void setSupervisionTime(double seconds);
    double backupDays() const { return m_backupDays; }
    void setBackupDays(double days);

    const QStringList &portList() const { return m_portList; }
    // Replaces the entries; the selection is lost, the text shown stays.
    void setPortList(const QStringList &entries);
    int comIndex() const { return m_comIndex; }
    // A valid index shows its entry's text; any other selects nothing and leaves the text.
    void setComIndex(int index);
    const QString &portText() const { return m_portText; }
    void setPortText(const QString &text) { m_portText = text; }

    // The name reports and alerts give the site; empty until the operator names it.
    static constexpr qsizetype kMaxSiteName = 80;
    const QString &siteName() const { return m_siteName; }
    // One line of at most kMaxSiteName characters, blanks around it removed.
    void setSiteName(const QString &name);
    // The site name, or the computer's host name while the operator has given none.
    QString site() const;

private:
    double m_supervisionTime = kMinSupervisionTime;
    double m_backupDays = kMinBackupDays;
    QStringList m_portList;
    // The stored default 0 has nothing to select until the list is filled.
    int m_comIndex = -1;
    QString m_portText;
    QString m_siteName;
};
