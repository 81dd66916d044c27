/*
 * Builds the Problem list from the Status column of the Device table, always rebuilding it whole.
 * prepare empties the list only when the Device table holds no device. AddDeviceToProblems refills
 * the list through ProblemRows::fill and then words the status again. CheckProblems numbers column
 * 0 as a separate step. IsPhoneInTroubles scans column 2, going from the top down.
 */
#include "supervision/CommProblems.h"

#include "i18n/MessageCatalogue.h"
#include "supervision/DeviceTables.h"
#include "supervision/ProblemRows.h"

CommProblems::CommProblems(DeviceTables &devices, const MessageCatalogue &messages, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_messages(messages)
    , m_table(ProblemRows::kColumns)
{
    ProblemRows::setHeaders(m_table);
}

void CommProblems::clearToOneRow(bool keepNumber)
{
    m_table.setRows(2);
    // With keepNumber set, column 0 of row 1 keeps its number.
    for (int col = keepNumber ? 1 : 0; col < ProblemRows::kColumns; ++col)
        m_table.setCell(col, 1, QString());
}

void CommProblems::prepare()
{
    // A table with just a header and one row with a blank phone has no devices.
    if (m_devices.devices().cell(DeviceTables::kDevicePhone, 1).isEmpty() &&
        m_devices.devices().rows() == 2) {
        m_table.beginRebuild();
        m_table.setCols(ProblemRows::kColumns);
        clearToOneRow(true);
        m_table.endRebuild();
        m_troubleDevices = 0;
    }
}

void CommProblems::AddDeviceToProblems()
{
    m_table.beginRebuild();
    clearToOneRow(true);
    m_troubleDevices = ProblemRows::fill(m_table, m_devices.devices(), DeviceTables::kDeviceStatus,
                                         [](qint32 failedAt) { return failedAt > 0; });
    m_table.endRebuild();
    retranslateStatus();
}

void CommProblems::retranslateStatus()
{
    m_statusText =
        m_messages.text(m_troubleDevices > 0 ? u"lblstrComTroubleYes" : u"lblstrComTroubleNo");
    emit statusChanged(m_statusText);
}

void CommProblems::CheckProblems()
{
    m_table.beginRebuild();
    // Row 0 is the header, so numbering starts at row 1 with the value 1.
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
