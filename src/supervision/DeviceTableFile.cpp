#include "supervision/DeviceTableFile.h"

#include "common/Clock.h"
#include "common/OperatorChannel.h"
#include "common/SystemReason.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/DamagedFile.h"
#include "storage/FileContent.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceMarks.h"
#include "supervision/JournalNotes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

constexpr HeldText kMarksApart{u"lblstrJournalMarksApart",
                               u"\"%s\" does not follow \"%s\"; its %s battery marks are not in "
                               u"the Device table."};

} // namespace

DeviceTableFile::DeviceTableFile(Table &devices, const QString &filePath, const Clock &clock,
                                 OperatorChannel &operatorChannel, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_clock(clock)
    , m_operator(operatorChannel)
    , m_path(filePath)
    , m_journalPath(QFileInfo(filePath).dir().filePath(kJournalName.toString()))
    , m_journal(m_journalPath)
    , m_writes(operatorChannel)
{
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &DeviceTableFile::flush);
}

DeviceTableFile::~DeviceTableFile() = default;

QByteArray DeviceTableFile::read()
{
    m_writes.waitForWrites();
    const FileContent content(m_path);
    GridTableFile::fromBytes(m_devices, content.bytes());
    m_fileBytes = content.bytes().size();
    m_savedAt = m_clock.now();
    return EventJournal::digestOf(content.bytes());
}

void DeviceTableFile::openJournal(const QByteArray &fileDigest)
{
    const EventJournal::Contents journal = m_journal.read();
    const bool follows = !journal.base.isEmpty() && journal.base == fileDigest;
    if (follows)
        DeviceMarks::replay(m_devices, journal.entries);
    QString note;
    if (!journal.readError.isEmpty())
        note = VarnelError::format(JournalNotes::kUnreadable,
                                   {m_journalPath, SystemReason::of(journal.readError)});
    else if (!follows && !DeviceMarks::heldBy(m_devices, journal.entries))
        note = VarnelError::format(
            kMarksApart, {m_journalPath, m_path, QString::number(journal.entries.size())});
    if (journal.damaged > 0)
        note = VarnelError::format(JournalNotes::kDamaged,
                                   {QString::number(journal.damaged), m_journalPath}) +
               (note.isEmpty() ? QString() : u' ' + note);
    if (!note.isEmpty()) {
        const DamagedFile::Kept kept = DamagedFile::setAside(m_journalPath, m_clock.now());
        if (kept.copy.isEmpty()) {
            // Without a copy the journal is left as it is; marks wait for whole-file writes.
            m_operator.report(note + VarnelError::format(JournalNotes::kNotKept,
                                                         {SystemReason::of(kept.reason)}));
            m_journalOpen = false;
            m_saveDue = true;
            return;
        }
        m_operator.report(note + VarnelError::format(JournalNotes::kKept, {kept.copy}));
    }
    try {
        if (follows)
            m_journal.resume(journal);
        else
            m_journal.reset(fileDigest);
        m_journalOpen = true;
    } catch (const VarnelError &) {
        m_journalOpen = false; // marks wait for whole-file writes instead
    }
    m_journalBytes = m_journalOpen ? m_journal.bytes() : 0;
    // Replayed marks stay in the journal until it passes its bound.
    m_saveDue = !m_journalOpen || rewriteDue();
}

void DeviceTableFile::mark(int row)
{
    ++m_marks;
    ++m_unsynced;
    if (m_journalOpen) {
        QStringList record = DeviceMarks::of(m_devices, row);
        // Counted here: the worker may not have appended the records yet when a flush looks.
        m_journalBytes += EventJournal::recordOf(record).size();
        m_writes.run([this, record = std::move(record)] {
            try {
                m_journal.append(record);
            } catch (const VarnelError &error) {
                m_writes.later([this, message = error.message()] {
                    m_saveDue = true;
                    m_writes.reportOnce(message);
                });
            }
        });
    }
    scheduleFlush();
}

void DeviceTableFile::save()
{
    if (DamagedFile::isHeld(m_path))
        return;
    m_marks = 0;
    m_unsynced = 0;
    m_journalBytes = 0;
    m_saveDue = false;
    m_savedAt = m_clock.now();
    ++m_writing;
    // Only the snapshot is taken here: at 50,000 devices writing out the table takes hundreds
    // of milliseconds, which a burst of reports must not wait for every flush. A journal whose
    // damaged content exists nowhere else is not emptied.
    m_writes.run([this, content = m_devices.snapshot(),
                  reset = !DamagedFile::isHeld(m_journalPath)] { writeOnWorker(content, reset); });
}

void DeviceTableFile::writeOnWorker(const TableContent &content, bool resetJournal)
{
    const QByteArray bytes = GridTableFile::toBytes(content);
    try {
        GridTableFile::saveBytes(bytes, m_path);
    } catch (const VarnelError &error) {
        // The journal needs far less room: its marks at least reach the disk.
        try {
            m_journal.sync();
        } catch (const VarnelError &) {
            // Reported with the file's failure.
        }
        m_writes.later([this, message = error.message()] {
            --m_writing;
            m_saveDue = true;
            m_writes.reportOnce(message);
            scheduleFlush(); // tried again until the disk takes it
        });
        return;
    }
    if (!resetJournal) {
        m_writes.later([this] { --m_writing; });
        return;
    }
    try {
        m_journal.reset(EventJournal::digestOf(bytes));
        m_writes.later([this, size = bytes.size()] {
            --m_writing;
            m_fileBytes = size;
            m_journalOpen = true;
            m_writes.succeeded();
        });
    } catch (const VarnelError &error) {
        // The file holds every mark so far; until the journal can be written again each mark
        // waits for the next whole-file write.
        m_writes.later([this, message = error.message()] {
            --m_writing;
            m_journalOpen = false;
            m_saveDue = true;
            m_writes.reportOnce(message);
        });
    }
}

bool DeviceTableFile::rewriteDue() const
{
    // Marks the journal cannot take exist only in the table.
    if (m_marks > 0 && (!m_journalOpen || m_clock.now() - m_savedAt >= kRewriteSeconds))
        return true;
    return m_journalBytes > std::max(kRewriteBytes, m_fileBytes / 8);
}

void DeviceTableFile::flush()
{
    if (m_saveDue || rewriteDue()) {
        if (m_writing == 0) {
            save();
            return;
        }
        // A slow disk: one snapshot at a time waits for it, not one per flush; the marks
        // meanwhile are made durable in the journal.
        scheduleFlush();
    }
    if (m_unsynced > 0 && m_journalOpen)
        syncJournal();
}

void DeviceTableFile::syncJournal()
{
    m_unsynced = 0;
    m_writes.run([this] {
        try {
            m_journal.sync();
        } catch (const VarnelError &error) {
            // Until the disk takes the journal again the marks wait for a whole-file write.
            m_writes.later([this, message = error.message()] {
                m_saveDue = true;
                m_writes.reportOnce(message);
                scheduleFlush();
            });
        }
    });
}

void DeviceTableFile::scheduleFlush()
{
    if (m_flushing && !m_flushTimer.isActive())
        m_flushTimer.start(m_flushDelayMs);
}

void DeviceTableFile::startFlushing(int delayMs)
{
    m_flushDelayMs = delayMs;
    m_flushing = true;
    if (m_saveDue || m_unsynced > 0)
        scheduleFlush();
}

void DeviceTableFile::finish()
{
    m_flushing = false;
    m_flushTimer.stop();
    if (m_saveDue || m_marks > 0)
        save();
    waitForWrites();
}

void DeviceTableFile::waitForWrites()
{
    m_writes.waitForWrites();
}
