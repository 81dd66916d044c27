#include "supervision/BattProblems.h"

#include "common/UnixTime.h"
#include "i18n/MessageCatalogue.h"
#include "supervision/DeviceTables.h"

namespace {

// The shortest text that can be a phone; anything shorter is the empty row of an empty list.
constexpr int kMinPhoneLength = 10;

} // namespace

BattProblems::BattProblems(DeviceTables &devices, const MessageCatalogue &messages,
                           QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_messages(messages)
    , m_table(4)
{
    static const QStringView kHeaders[] = {u"Ном.", u"Име", u"Телефон", u"Дата"};
    for (int col = 0; col < 4; ++col)
        m_table.setCell(col, 0, kHeaders[col].toString());
}

void BattProblems::CheckBattProblems()
{
    const Table &devices = m_devices.devices();
    m_table.beginRebuild();
    m_count = 0;
    m_table.setRows(2);
    for (int col = 0; col < 4; ++col)
        m_table.setCell(col, 1, QString());
    for (int row = 1; row < devices.rows(); ++row) {
        const qint32 reportedAt = devices.intAt(DeviceTables::kDeviceBattery, row);
        if (reportedAt == 0)
            continue;
        const int t = ++m_count;
        m_table.setRows(t + 1);
        m_table.setInt(0, t, t);
        m_table.setCell(1, t, devices.cell(DeviceTables::kDeviceName, row));
        m_table.setCell(2, t, devices.cell(DeviceTables::kDevicePhone, row));
        m_table.setCell(3, t, UnixTime::tableFormat(reportedAt));
    }
    m_table.endRebuild();
    retranslateStatus();
}

void BattProblems::retranslateStatus()
{
    m_statusText = m_messages.text(m_count > 0 ? u"lblstrBattTroubleYes" : u"lblstrBattTroubleNo");
    emit statusChanged(m_statusText, blinking());
}

void BattProblems::deleteCurrentProblem()
{
    const QString phone = m_table.cell(2, m_table.currentRow());
    if (phone.size() < kMinPhoneLength)
        return;
    int row = 0;
    if (!m_devices.FindPhone(phone, row))
        return;
    m_devices.devices().setCell(DeviceTables::kDeviceBattery, row, QString());
    CheckBattProblems();
    m_devices.SaveStatusTable();
}
