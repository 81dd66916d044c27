#include "supervision/EventLog.h"

#include "common/Clock.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "storage/GridTableFile.h"
#include "storage/DamagedFile.h"
#include "supervision/LogRecordMessagesType.h"

#include <QDir>
#include <QFile>

namespace {

enum Column { kDateColumn = 0, kDeviceColumn = 1, kEventColumn = 2 };

} // namespace

EventLog::EventLog(const Clock &clock, const QString &programDir, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_programDir(programDir)
    , m_table(3)
{
    resetEmpty();
}

void EventLog::resetEmpty()
{
    m_table.beginRebuild();
    m_table.clearCells();
    m_table.setCols(3);
    m_table.setRows(2);
    m_table.setCell(kDateColumn, 0, QStringLiteral("Дата"));
    m_table.setCell(kDeviceColumn, 0, QStringLiteral("Устройство"));
    m_table.setCell(kEventColumn, 0, QStringLiteral("Събитие"));
    m_table.endRebuild();
    m_logCount = 1;
}

void EventLog::AddToLog(QStringView code, const QString &dev)
{
    for (const LogRecordMessagesType &entry : LogRecordMessages()) {
        if (entry.Code != code)
            continue;
        ++m_logCount;
        m_fileUnread = false;
        m_table.setRows(m_logCount);
        const int row = m_logCount - 1;
        // Every column is written: a row brought back by growing may still hold old cells.
        m_table.setCell(kEventColumn, row,
                        (m_english ? entry.EventEN : entry.EventBG).toString());
        m_table.setCell(kDateColumn, row, UnixTime::tableFormat(m_clock.now()));
        m_table.setCell(kDeviceColumn, row, entry.EvDevice ? dev : QString());
        m_table.setCurrentRow(row);
        if (m_table.rows() > kMaxRows) {
            m_table.RemoveRows(1, kTrimRows);
            m_logCount = m_table.rows();
        }
        emit entryAdded();
        return;
    }
}

QString EventLog::filePath() const
{
    return QDir(m_programDir).filePath(kFileName.toString());
}

void EventLog::LoadLog()
{
    const QString path = filePath();
    if (!QFile::exists(path))
        return;
    try {
        GridTableFile::load(m_table, path);
    } catch (const VarnelError &error) {
        const DamagedFile::Kept kept = DamagedFile::setAside(path, m_clock.now());
        resetEmpty();
        m_fileUnread = true;
        throw VarnelError(DamagedFile::report(path, error.message(), kept));
    }
    m_logCount = m_table.rows();
}

void EventLog::SaveLog() const
{
    if (m_fileUnread || DamagedFile::isHeld(filePath()))
        return;
    GridTableFile::save(m_table, filePath());
}
