#include "supervision/EventLog.h"

#include "common/Clock.h"
#include "common/OperatorChannel.h"
#include "common/SystemReason.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "storage/DamagedFile.h"
#include "storage/FileContent.h"
#include "storage/GridTableFile.h"
#include "supervision/JournalNotes.h"
#include "supervision/LogRecordMessagesType.h"

#include <QDir>
#include <QFile>

#include <future>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

enum Column { kDateColumn = 0, kDeviceColumn = 1, kEventColumn = 2 };

constexpr HeldText kEntriesApart{
    u"lblstrJournalEntriesApart",
    u"\"%s\" does not follow \"%s\"; its %s entries are not in the log."};
constexpr HeldText kEntriesTaken{u"lblstrJournalEntriesTaken",
                                 u"The %s entries of \"%s\" are in the log."};

} // namespace

EventLog::EventLog(const Clock &clock, const QString &programDir, OperatorChannel &operatorChannel,
                   QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_programDir(programDir)
    , m_table(3)
    , m_journal(QDir(programDir).filePath(kJournalName.toString()))
    , m_writes(operatorChannel)
{
    resetEmpty();
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &EventLog::flushEntries);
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
    AddToLog(code, EventDevice{0, dev, {}});
}

void EventLog::AddToLog(QStringView code, const EventDevice &device)
{
    for (const LogRecordMessagesType &entry : LogRecordMessages()) {
        if (entry.Code != code)
            continue;
        const qint64 now = m_clock.now();
        const EventDevice about = entry.EvDevice ? device : EventDevice{};
        QStringList cells{UnixTime::tableFormat(now), about.name,
                          (m_english ? entry.EventEN : entry.EventBG).toString()};
        RecordedEvent recorded{now,         code.toString(), about.name, cells.at(kEventColumn),
                               about.phone, about.row,       0};
        const int rowsBefore = m_table.rows();
        const int row = appendRow(cells);
        recorded.logRow = row;
        m_table.setCurrentRow(row);
        // A trim is a save point; replaying the journal repeats it, so the entry is still
        // journaled until that save has been made.
        if (m_table.rows() < rowsBefore)
            m_saveDue = true;
        m_pending.append(std::move(cells));
        writePending();
        scheduleFlush();
        emit entryRecorded(recorded);
        return;
    }
}

void EventLog::writePending()
{
    if (!m_journal.isOpen()) {
        m_saveDue = true; // not loaded yet, or the journal failed
        return;
    }
    while (!m_pending.isEmpty()) {
        try {
            m_journal.append(m_pending.constFirst());
        } catch (const VarnelError &error) {
            // Once the disk takes them again, a whole save also ends the failure's report.
            m_saveDue = true;
            m_writes.reportOnce(error.message());
            return;
        }
        m_pending.removeFirst();
    }
    // A save under way leaves the journal holding only what came after it.
    m_saveDue = m_saveDue || (m_saving == 0 && m_journal.pastBound());
}

void EventLog::scheduleFlush()
{
    if (m_flushing && !m_flushTimer.isActive())
        m_flushTimer.start(m_flushDelayMs);
}

void EventLog::startFlushing(int delayMs)
{
    m_flushDelayMs = delayMs;
    m_flushing = true;
    if (m_saveDue || !m_pending.isEmpty())
        scheduleFlush();
}

void EventLog::stopFlushing()
{
    m_flushing = false;
    m_flushTimer.stop();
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

std::optional<RecordedEvent> EventLog::storedEvent(int row) const
{
    const std::optional<qint64> time = UnixTime::fromTableFormat(m_table.cell(kDateColumn, row));
    if (!time)
        return std::nullopt;
    const QString text = m_table.cell(kEventColumn, row);
    const int code = LogRecordIndexOfText(text);
    return RecordedEvent{*time,
                         code < 0 ? QString() : LogRecordMessages()[code].Code.toString(),
                         m_table.cell(kDeviceColumn, row),
                         text,
                         {},
                         0,
                         row};
}

bool EventLog::trimOversized(Table &log)
{
    const int excess = log.rows() - kMaxRows;
    if (excess <= 0)
        return false;
    const int trims = (excess + kTrimRows - 1) / kTrimRows;
    log.RemoveRows(1, trims * kTrimRows);
    return true;
}

QString EventLog::filePath() const
{
    return QDir(m_programDir).filePath(kFileName.toString());
}

QString EventLog::journalPath() const
{
    return m_journal.fileName();
}

namespace {

// Whether the log's last rows are these entries: a journal whose "Log.dbt" was rewritten with
// them before the journal could be emptied.
bool endsWith(const Table &log, const QList<QStringList> &entries)
{
    const int first = log.rows() - int(entries.size());
    if (first < 1)
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        for (int column = 0; column < EventJournal::kCellsPerEntry; ++column) {
            if (log.cell(column, first + i) != entries[i].value(column))
                return false;
        }
    }
    return true;
}

} // namespace

void EventLog::LoadLog()
{
    // A save under way would land over the file read here.
    m_writes.waitForWrites();
    const QString path = filePath();
    std::optional<FileContent> content;
    QByteArray bytes;
    // The journal's digest of a full log costs as much as reading the table from it: it is
    // worked out on another core meanwhile.
    std::future<QByteArray> digest;
    QStringList problems;
    bool tableLoaded = true;
    bool trimmed = false;
    m_pending.clear();
    if (QFile::exists(path)) {
        try {
            bytes = content.emplace(path).bytes();
            digest =
                std::async(std::launch::async, [bytes] { return EventJournal::digestOf(bytes); });
            GridTableFile::fromBytes(m_table, bytes);
            trimmed = trimOversized(m_table);
            m_logCount = m_table.rows();
        } catch (const VarnelError &error) {
            const DamagedFile::Kept kept = DamagedFile::setAside(path, m_clock.now());
            resetEmpty();
            m_fileUnread = true;
            tableLoaded = false;
            problems.append(DamagedFile::report(path, error.message(), kept));
        }
    }
    const QByteArray base = digest.valid() ? digest.get() : EventJournal::digestOf(bytes);
    openJournal(tableLoaded, base, problems);
    // The trimmed log reaches its file with the first flush, once.
    m_saveDue = m_saveDue || trimmed;
    if (!problems.isEmpty())
        throw VarnelError(problems.join(u'\n'));
}

void EventLog::openJournal(bool tableLoaded, const QByteArray &base, QStringList &problems)
{
    const QString path = journalPath();
    const EventJournal::Contents journal = m_journal.read();
    const QString count = QString::number(journal.entries.size());
    // The entries of a journal that extends this file, or of one beside a file that did not
    // load, are newer than anything the log holds: they stay in it either way.
    const bool extends = !journal.base.isEmpty() && journal.base == base;
    const std::optional<qsizetype> checkpointHeld =
        !extends && tableLoaded ? journal.heldByCheckpoint(base) : std::nullopt;
    const bool checkpointed = checkpointHeld.has_value();
    const qsizetype held = checkpointHeld.value_or(0);
    const bool replay = extends || checkpointed || (!tableLoaded && !journal.entries.isEmpty());
    const QList<QStringList> newer = journal.entries.sliced(held);
    if (replay) {
        for (const QStringList &cells : newer)
            appendRow(cells);
    }

    // A journal whose entries were folded into a rewritten file is simply emptied; any other
    // that is not continued as it is would lose something if it were written over.
    QString note;
    if (!journal.readError.isEmpty())
        note = VarnelError::format(JournalNotes::kUnreadable,
                                   {path, SystemReason::of(journal.readError)});
    else if (!replay && !journal.entries.isEmpty() && !endsWith(m_table, journal.entries))
        note = VarnelError::format(kEntriesApart, {path, filePath(), count});
    else if (replay && !tableLoaded)
        note = VarnelError::format(kEntriesTaken, {count, path});
    if (journal.damaged > 0)
        note =
            VarnelError::format(JournalNotes::kDamaged, {QString::number(journal.damaged), path}) +
            (note.isEmpty() ? QString() : u' ' + note);
    if (!note.isEmpty()) {
        const DamagedFile::Kept kept = DamagedFile::setAside(path, m_clock.now());
        if (kept.copy.isEmpty()) {
            // Without a copy the journal is left as it is: nothing writes it this run, and the
            // entries wait for whole-file saves.
            problems.append(note + VarnelError::format(JournalNotes::kNotKept,
                                                       {SystemReason::of(kept.reason)}));
            m_saveDue = true;
            return;
        }
        problems.append(note + VarnelError::format(JournalNotes::kKept, {kept.copy}));
    }
    try {
        if (replay) {
            EventJournal::Contents kept = journal;
            kept.base = checkpointed ? base : journal.base;
            kept.entries = newer;
            m_journal.resume(kept);
        } else {
            m_journal.reset(base);
        }
        m_saveDue = m_journal.pastBound();
    } catch (const VarnelError &) {
        m_saveDue = true; // entries wait for a whole-file save instead
    }
}

void EventLog::SaveLog()
{
    // Entries in the journal first: it needs far less room than a whole new file.
    writePending();
    if (!mayWriteFile())
        return;
    // Entries the journal refused are in the snapshot: from now on whole saves keep them.
    m_pending.clear();
    m_saveDue = false;
    ++m_saving;
    // A journal whose damaged content exists nowhere else is left as it is.
    m_writes.run(
        [this, content = m_table.snapshot(), mark = m_journal.mark(),
         rebase = !DamagedFile::isHeld(journalPath())] { writeOnWorker(content, mark, rebase); });
}

void EventLog::writeOnWorker(const TableContent &content, qint64 mark, bool rebaseJournal)
{
    QByteArray digest;
    try {
        const QByteArray bytes = GridTableFile::toBytes(content);
        digest = EventJournal::digestOf(bytes);
        if (rebaseJournal)
            m_journal.checkpoint(digest, mark);
        GridTableFile::saveBytes(bytes, filePath());
    } catch (const VarnelError &error) {
        m_writes.later([this, message = error.message()] { saveFailed(message); });
        return;
    }
    try {
        if (rebaseJournal)
            m_journal.rebase(digest, mark);
    } catch (const VarnelError &error) {
        // The file holds every entry of the snapshot; until the journal can be written again
        // each entry is kept by a whole-file save.
        m_writes.later([this, message = error.message()] { saveFailed(message); });
        return;
    }
    m_writes.later([this] {
        --m_saving;
        m_writes.succeeded();
        m_saveDue = m_saveDue || m_journal.pastBound();
        if (m_saveDue)
            scheduleFlush();
    });
}

void EventLog::saveFailed(const QString &message)
{
    --m_saving;
    m_saveDue = true;
    m_writes.reportOnce(message);
    scheduleFlush(); // tried again until the disk takes it
}

bool EventLog::mayWriteFile() const
{
    // The empty log that replaced a file that did not load is not written over it, nor is a
    // name whose damaged content exists nowhere else.
    return !m_fileUnread && !DamagedFile::isHeld(filePath());
}

std::optional<TableContent> EventLog::fileContent()
{
    if (!mayWriteFile())
        return std::nullopt;
    return m_table.snapshot();
}

void EventLog::flushEntries()
{
    writePending();
    if (m_saveDue || !m_pending.isEmpty()) {
        // A slow disk: one snapshot at a time waits for it, not one per flush.
        if (m_saving > 0)
            scheduleFlush();
        else
            SaveLog();
        return;
    }
    m_journal.syncOn(m_writes);
}
