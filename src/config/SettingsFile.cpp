#include "config/SettingsFile.h"

#include "common/Clock.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "config/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString kPort = u"Port"_s;
const QString kPortRead = u"PORT"_s;
const QString kCom = u"COM"_s;
const QString kLang = u"Lang"_s;
const QString kSettings = u"Settings"_s;
const QString kComIndex = u"COMIndex"_s;
const QString kSupervision = u"Supervision"_s;
const QString kBackup = u"Backup"_s;
const QString kBackupTime = u"BackupTime"_s;
const QString kSupervisionTime = u"SupervisionTime"_s;
const QString kLastAlarm = u"LastAlarm"_s;
const QString kNextAlarm = u"NextAlarm"_s;
const QString kSite = u"Site"_s;
const QString kSiteName = u"Name"_s;

qint32 wholePart(double value)
{
    return static_cast<qint32>(std::trunc(value));
}

} // namespace

SettingsFile::SettingsFile(const QString &fileName, const Clock &clock)
    : m_file(fileName)
    , m_clock(clock)
{
}

QString SettingsFile::fileNameFor(const QString &programDir, const QString &executableName)
{
    return QDir(programDir).filePath(QFileInfo(executableName).completeBaseName() + u".ini"_s);
}

void SettingsFile::ReadParams(Settings &settings)
{
    // Before anything is read: the settings start from what could be read of a damaged file.
    const QString mended = m_file.mend(m_clock.now());
    const auto sayMended = [&mended] {
        if (!mended.isEmpty())
            throw VarnelError(mended);
    };
    // A number no port can have names no port, rather than whichever one it wraps around to.
    const qint32 com = m_file.readInteger(kPortRead, kCom, 0);
    settings.comNumber = com < 0 || com > std::numeric_limits<quint16>::max() ? 0 : quint16(com);
    settings.language = m_file.readBool(kLang, kLang, false);
    settings.setComIndex(m_file.readInteger(kSettings, kComIndex, 0));
    settings.supervision = m_file.readBool(kSettings, kSupervision, true);
    settings.backup = m_file.readBool(kSettings, kBackup, true);
    settings.setBackupDays(m_file.readInteger(kSettings, kBackupTime, 1));
    settings.setSupervisionTime(m_file.readInteger(kSettings, kSupervisionTime, 10));
    settings.lastAlarm = m_file.readInteger(kSettings, kLastAlarm, 0);
    settings.nextAlarm = m_file.readInteger(kSettings, kNextAlarm, 0);
    settings.setSiteName(m_file.readText(kSite, kSiteName));

    const qint64 now = m_clock.now();
    m_found = {Schedule::Missed, settings.lastAlarm, settings.nextAlarm};
    if (clockWrong(settings.lastAlarm, settings.nextAlarm, now)) {
        m_found.schedule = Schedule::ClockWrong;
    } else if (settings.nextAlarm != 0 && settings.nextAlarm >= now) {
        m_found.schedule = Schedule::Kept;
        // Never more than three days after the last test.
        if (settings.nextAlarm - settings.lastAlarm > kTestPeriod)
            settings.nextAlarm = settings.lastAlarm + kTestPeriod;
        sayMended();
        return;
    }
    settings.nextAlarm = now + kStartDelay;
    settings.lastAlarm = now - kTestPeriod;
    // Says why, before the write below would refuse a file that could not be kept aside.
    if (!m_file.usable())
        sayMended();
    // A last test in the future would be found wrong again at every start until the next save.
    if (m_found.schedule == Schedule::ClockWrong)
        m_file.writeInteger(kSettings, kLastAlarm, UnixTime::toInt32(settings.lastAlarm));
    m_file.writeInteger(kSettings, kNextAlarm, UnixTime::toInt32(settings.nextAlarm));
    sayMended();
}

QString SettingsFile::readSiteName(const QString &fileName)
{
    Settings settings;
    settings.setSiteName(IniFile(fileName).readText(kSite, kSiteName));
    return settings.siteName();
}

void SettingsFile::SaveParams(const Settings &settings)
{
    m_file.writeInteger(kPort, kCom, settings.comNumber);
    m_file.writeBool(kLang, kLang, settings.language);
    m_file.writeInteger(kSettings, kComIndex, settings.comIndex());
    m_file.writeBool(kSettings, kSupervision, settings.supervision);
    m_file.writeBool(kSettings, kBackup, settings.backup);
    m_file.writeInteger(kSettings, kBackupTime, wholePart(settings.backupDays()));
    m_file.writeInteger(kSettings, kSupervisionTime, wholePart(settings.supervisionTime()));
    m_file.writeInteger(kSettings, kLastAlarm, UnixTime::toInt32(settings.lastAlarm));
    m_file.writeInteger(kSettings, kNextAlarm, UnixTime::toInt32(settings.nextAlarm));
    // A file without a name keeps the default; one that has a name is told when it goes.
    if (!settings.siteName().isEmpty() || !m_file.readText(kSite, kSiteName).isEmpty())
        m_file.writeText(kSite, kSiteName, settings.siteName());
}
