#include "supervision/BattProblems.h"

#include "i18n/MessageCatalogue.h"
#include "supervision/DeviceTables.h"
#include "supervision/ProblemRows.h"

namespace {

// The shortest text that can be a phone; anything shorter is the empty row of an empty list.
constexpr int kMinPhoneLength = 10;

} // namespace

BattProblems::BattProblems(DeviceTables &devices, const MessageCatalogue &messages, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_messages(messages)
    , m_table(ProblemRows::kColumns)
{
    ProblemRows::setHeaders(m_table);
}

void BattProblems::CheckBattProblems()
{
    m_table.beginRebuild();
    m_table.setRows(2);
    for (int col = 0; col < ProblemRows::kColumns; ++col)
        m_table.setCell(col, 1, QString());
    m_count = ProblemRows::fill(m_table, m_devices.devices(), DeviceTables::kDeviceBattery,
                                [](qint32 reportedAt) { return reportedAt != 0; });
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
