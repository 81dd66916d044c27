/*
 * Keeps the Battery problem list in step with the Battery column of the Device table.
 * CheckBattProblems rebuilds the whole list, recording each listed Device table row in
 * m_deviceRows and the table revision it saw. batteryMarked then changes just one list row, as
 * long as that revision still matches; otherwise it falls back to a rebuild. Renumbering column 0
 * is put off: renumberLater records the lowest row whose number is stale and starts a single-shot
 * timer, and renumberNow numbers from that row to m_count, whether the timer fires or table() is
 * called.
 */
#include "supervision/BattProblems.h"

#include "common/UnixTime.h"
#include "i18n/MessageCatalogue.h"
#include "supervision/DeviceTables.h"
#include "supervision/ProblemRows.h"

#include <algorithm>
#include <utility>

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
    m_renumberTimer.setSingleShot(true);
    m_renumberTimer.setInterval(kRenumberDelayMs);
    connect(&m_renumberTimer, &QTimer::timeout, this, &BattProblems::renumberNow);
}

Table &BattProblems::table()
{
    renumberNow();
    return m_table;
}

void BattProblems::CheckBattProblems()
{
    m_renumberFrom = 0; // the rebuild numbers every row
    m_renumberTimer.stop();
    m_table.beginRebuild();
    // Only the header row and one blank row 1 are left, so an empty list still shows one empty
    // data row.
    m_table.setRows(2);
    for (int col = 0; col < ProblemRows::kColumns; ++col)
        m_table.setCell(col, 1, QString());
    m_count = ProblemRows::fill(
        m_table, m_devices.devices(), DeviceTables::kDeviceBattery,
        [](qint32 reportedAt) { return reportedAt != 0; }, &m_deviceRows);
    m_table.endRebuild();
    m_seenRevision = m_devices.devices().revision();
    retranslateStatus();
}

void BattProblems::batteryMarked(int deviceRow, quint64 revisionBefore)
{
    const Table &devices = m_devices.devices();
    // m_seenRevision is empty until the first rebuild, so a mark that arrives before any rebuild
    // also takes this path.
    if (m_seenRevision != revisionBefore) {
        CheckBattProblems();
        return;
    }
    m_seenRevision = devices.revision();
    const qint32 time = devices.intAt(DeviceTables::kDeviceBattery, deviceRow);
    // m_deviceRows is ascending, so lower_bound gives both the match and the insert position. List
    // row t is index + 1 because row 0 is the header. Example: with {3, 7, 12}, device row 7 gives
    // index 1 and t 2, and row 9 gives index 2 and t 3.
    const auto found = std::lower_bound(m_deviceRows.cbegin(), m_deviceRows.cend(), deviceRow);
    const int index = int(found - m_deviceRows.cbegin());
    const bool listed = found != m_deviceRows.cend() && *found == deviceRow;
    const int t = index + 1;
    const bool hadProblems = m_count > 0;
    if (listed && time != 0) {
        // A problem already listed only gets a new time in column 3.
        m_table.setCell(3, t, UnixTime::tableFormat(time));
    } else if (time != 0) {
        m_deviceRows.insert(index, deviceRow);
        // The empty row of an empty list takes the first problem.
        if (m_count++ > 0)
            m_table.insertRow(t);
        ProblemRows::setRow(m_table, t, devices, deviceRow, time);
        // Every row below the new one has moved down by one.
        renumberLater(t + 1);
    } else if (listed) {
        m_deviceRows.remove(index);
        // The last problem is blanked, not removed, so the list keeps its one empty row.
        if (--m_count == 0) {
            for (int col = 0; col < ProblemRows::kColumns; ++col)
                m_table.setCell(col, 1, QString());
        } else {
            m_table.removeRow(t);
            renumberLater(t);
        }
    }
    // The status is only worded again when the count crosses zero.
    if (hadProblems != (m_count > 0))
        retranslateStatus();
}

void BattProblems::renumberFrom(int t)
{
    for (; t <= m_count; ++t)
        m_table.setInt(0, t, t);
}

void BattProblems::renumberLater(int t)
{
    // Nothing lies below the last row. Example: when a problem is appended at t 3 of 3, t + 1 is 4
    // and nothing is done.
    if (t > m_count)
        return;
    // The smallest pending start is kept, so one pass covers every change.
    if (m_renumberFrom == 0 || t < m_renumberFrom)
        m_renumberFrom = t;
    // A running timer is left alone, so a burst of changes does not keep putting the renumbering
    // off.
    if (!m_renumberTimer.isActive())
        m_renumberTimer.start();
}

void BattProblems::renumberNow()
{
    m_renumberTimer.stop();
    // m_renumberFrom is reset to 0 before numbering, which marks nothing as pending any more.
    if (m_renumberFrom > 0)
        renumberFrom(std::exchange(m_renumberFrom, 0));
}

void BattProblems::retranslateStatus()
{
    m_statusText = m_messages.text(m_count > 0 ? u"lblstrBattTroubleYes" : u"lblstrBattTroubleNo");
    emit statusChanged(m_statusText, blinking());
}

void BattProblems::deleteCurrentProblem()
{
    const QString phone = m_table.cell(2, m_table.currentRow());
    // A blank row holds no phone, so there is nothing to clear.
    if (phone.size() < kMinPhoneLength)
        return;
    int row = 0;
    if (!m_devices.FindPhone(phone, row))
        return;
    m_devices.devices().setCell(DeviceTables::kDeviceBattery, row, QString());
    CheckBattProblems();
    m_devices.SaveStatusTable();
}
