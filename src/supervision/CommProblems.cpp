#include "supervision/CommProblems.h"

#include "common/UnixTime.h"
#include "i18n/MessageCatalogue.h"
#include "supervision/DeviceTables.h"

CommProblems::CommProblems(DeviceTables &devices, const MessageCatalogue &messages,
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

void CommProblems::clearToOneRow(bool keepNumber)
{
    m_table.setRows(2);
    for (int col = keepNumber ? 1 : 0; col < 4; ++col)
        m_table.setCell(col, 1, QString());
}

void CommProblems::prepare()
{
    if (m_devices.devices().cell(DeviceTables::kDevicePhone, 1).isEmpty()
        && m_devices.devices().rows() == 2) {
        m_table.beginRebuild();
        m_table.setCols(4);
        clearToOneRow(true);
        m_table.endRebuild();
        m_troubleDevices = 0;
    }
}

void CommProblems::AddDeviceToProblems()
{
    const Table &devices = m_devices.devices();
    m_table.beginRebuild();
    clearToOneRow(true);
    m_troubleDevices = 0;
    for (int row = 1; row < devices.rows(); ++row) {
        const qint32 failedAt = devices.intAt(DeviceTables::kDeviceStatus, row);
        if (failedAt <= 0)
            continue;
        const int t = ++m_troubleDevices;
        m_table.setRows(t + 1);
        m_table.setCell(1, t, devices.cell(DeviceTables::kDeviceName, row));
        m_table.setCell(2, t, devices.cell(DeviceTables::kDevicePhone, row));
        m_table.setCell(3, t, UnixTime::tableFormat(failedAt));
        m_table.setInt(0, t, t);
    }
    m_table.endRebuild();
    retranslateStatus();
}

void CommProblems::retranslateStatus()
{
    m_statusText = m_messages.text(m_troubleDevices > 0 ? u"lblstrComTroubleYes"
                                                        : u"lblstrComTroubleNo");
    emit statusChanged(m_statusText);
}

void CommProblems::CheckProblems()
{
    m_table.beginRebuild();
    for (int row = 1; row < m_table.rows(); ++row)
        m_table.setInt(0, row, row);
    m_table.endRebuild();
}

bool CommProblems::IsPhoneInTroubles(const QString &phone, int &num) const
{
    num = 0;
    for (int row = 1; row < m_table.rows(); ++row) {
        if (m_table.cell(2, row) == phone) {
            num = row;
            return true;
        }
    }
    return false;
}
