#include "supervision/EventLog.h"

#include "common/Clock.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "storage/DamagedFile.h"
#include "storage/FileContent.h"
#include "storage/GridTableFile.h"
#include "supervision/LogRecordMessagesType.h"

#include <QDir>
#include <QFile>

#include <future>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

enum Column { kDateColumn = 0, kDeviceColumn = 1, kEventColumn = 2 };

} // namespace

EventLog::EventLog(const Clock &clock, const QString &programDir, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_programDir(programDir)
    , m_table(3)
    , m_journal(QDir(programDir).filePath(kJournalName.toString()))
{
    resetEmpty();
    // Syncs one after the other: a later one covers every entry an earlier one did.
    m_syncWorker.setMaxThreadCount(1);
}

void EventLog::resetEmpty()
{
    m_table.beginRebuild();
    m_table.clearCells();
    m_table.setCols(3);
    m_table.setRows(2);
    m_table.setCell(kDateColumn, 0, u"Дата"_s);
    m_table.setCell(kDeviceColumn, 0, u"Устройство"_s);
    m_table.setCell(kEventColumn, 0, u"Събитие"_s);
    m_table.endRebuild();
    m_logCount = 1;
}

void EventLog::AddToLog(QStringView code, const QString &dev)
{
    for (const LogRecordMessagesType &entry : LogRecordMessages()) {
        if (entry.Code != code)
            continue;
        const QStringList cells{UnixTime::tableFormat(m_clock.now()),
                                entry.EvDevice ? dev : QString(),
                                (m_english ? entry.EventEN : entry.EventBG).toString()};
        const int rowsBefore = m_table.rows();
        const int row = appendRow(cells);
        m_table.setCurrentRow(row);
        // A trim is a save point; replaying the journal repeats it, so the entry is still
        // journaled until that save has been made.
        if (m_table.rows() < rowsBefore)
            m_saveDue = true;
        if (!m_journal.isOpen()) {
            m_saveDue = true; // not loaded yet, or the journal failed
        } else {
            try {
                m_journal.append(cells);
                m_saveDue = m_saveDue || m_journal.pastBound();
            } catch (const VarnelError &) {
                m_saveDue = true;
            }
        }
        emit entryAdded();
        return;
    }
}

int EventLog::appendRow(const QStringList &cells)
{
    ++m_logCount;
    m_fileUnread = false;
    m_table.setRows(m_logCount);
    int row = m_logCount - 1;
    // Every column is written: a row brought back by growing may still hold old cells.
    m_table.setCell(kDateColumn, row, cells.value(kDateColumn));
    m_table.setCell(kDeviceColumn, row, cells.value(kDeviceColumn));
    m_table.setCell(kEventColumn, row, cells.value(kEventColumn));
    if (m_table.rows() > kMaxRows) {
        m_table.RemoveRows(1, kTrimRows);
        m_logCount = m_table.rows();
        row = m_logCount - 1;
    }
    return row;
}

QString EventLog::filePath() const
{
    return QDir(m_programDir).filePath(kFileName.toString());
}

QString EventLog::journalPath() const
{
    return m_journal.fileName();
}

void EventLog::LoadLog()
{
    const QString path = filePath();
    std::optional<FileContent> content;
    QByteArray bytes;
    // The journal's digest of a full log costs as much as reading the table from it: it is
    // worked out on another core meanwhile.
    std::future<QByteArray> digest;
    std::optional<VarnelError> loadError;
    if (QFile::exists(path)) {
        try {
            bytes = content.emplace(path).bytes();
            digest =
                std::async(std::launch::async, [bytes] { return EventJournal::digestOf(bytes); });
            GridTableFile::fromBytes(m_table, bytes);
            m_logCount = m_table.rows();
        } catch (const VarnelError &error) {
            const DamagedFile::Kept kept = DamagedFile::setAside(path, m_clock.now());
            resetEmpty();
            m_fileUnread = true;
            loadError = VarnelError(DamagedFile::report(path, error.message(), kept));
        }
    }

    // The journal counts only when it extends exactly this file: after a rewrite its entries
    // are in the file already, even if the program stopped before the journal was emptied.
    const QByteArray base = digest.valid() ? digest.get() : EventJournal::digestOf(bytes);
    const EventJournal::Contents journal = m_journal.read();
    if (journal.base == base) {
        for (const QStringList &cells : journal.entries)
            appendRow(cells);
    }
    try {
        m_journal.open(base);
        m_saveDue = m_journal.pastBound();
    } catch (const VarnelError &) {
        m_saveDue = true; // entries wait for a whole-file save instead
    }
    if (loadError)
        throw *loadError;
}

void EventLog::SaveLog()
{
    // The empty log that replaced a file that did not load is not written over it, nor is a
    // name whose damaged content exists nowhere else.
    if (m_fileUnread || DamagedFile::isHeld(filePath()))
        return;
    const QByteArray bytes = GridTableFile::toBytes(m_table);
    GridTableFile::saveBytes(bytes, filePath());
    m_saveDue = false;
    try {
        m_journal.reset(EventJournal::digestOf(bytes));
        m_journalFailed = false;
    } catch (const VarnelError &) {
        // The new file holds every entry; until the journal can be written again each entry
        // is kept by a whole-file save. Said once, not at every save.
        m_saveDue = true;
        if (!std::exchange(m_journalFailed, true))
            throw;
    }
}

void EventLog::flushEntries()
{
    if (m_saveDue)
        SaveLog();
    else
        m_journal.syncOn(m_syncWorker, [this](const QString &message) {
            QMetaObject::invokeMethod(
                this, [this, message] { emit syncFailed(message); }, Qt::QueuedConnection);
        });
}
