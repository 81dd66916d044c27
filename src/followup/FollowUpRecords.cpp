/*
 * Keeps the follow-up book and its file in step: load replays the file through the book's rules,
 * and record writes each accepted entry to the file before adding it to the book. m_bytes is the
 * length of the good part of the file and is where the next record goes. m_held stops all writing
 * after a file that was refused or could not be cut back, while the book still takes entries. A
 * failed open, or a write whose rollback fails, closes the file, and the next record reopens it at
 * m_bytes.
 */
#include "followup/FollowUpRecords.h"

#include "common/HeldText.h"
#include "common/SystemReason.h"
#include "common/VarnelError.h"
#include "followup/FollowUpFormat.h"
#include "storage/DamagedFile.h"
#include "storage/DiskSync.h"
#include "storage/FileReplace.h"
#include "storage/WriteAll.h"

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kBrokenRule{u"lblstrFollowUpBrokenRule", u"Record %s: %s"};
constexpr HeldText kNotWritten{u"lblstrFollowUpNotWritten",
                               u" Follow-up entries of this run are not written to it."};
constexpr HeldText kTornTail{u"lblstrFollowUpTornTail",
                             u"The last record of \"%s\" was cut short and was left out; the "
                             u"file was kept as \"%s\"."};
constexpr HeldText kFileLoadFailed{u"lblstrFollowUpLoadFailed", u"\"%s\": %s"};

struct Reading
{
    FollowUpBook book;
    qsizetype intactBytes = 0;
    bool tornTail = false;
    QString error; // why the file is refused; empty when it is not
};

// The file's entries replayed through the book's rules, as far as they are a follow-up file.
Reading readFile(QFile &file)
{
    Reading reading;
    if (!file.open(QIODevice::ReadOnly)) {
        reading.error = SystemReason::of(file.errorString());
        return reading;
    }
    const QByteArray bytes = file.readAll();
    // A read that failed part way is refused rather than parsed, so a short read is never taken
    // for a torn tail.
    const QString readError = file.error() != QFileDevice::NoError ? file.errorString() : QString();
    file.close();
    if (!readError.isEmpty()) {
        reading.error = SystemReason::of(readError);
        return reading;
    }
    const FollowUpFormat::Parsed parsed = FollowUpFormat::parse(bytes);
    reading.error = parsed.error;
    reading.tornTail = parsed.tornTail;
    reading.intactBytes = parsed.intactBytes;
    // Each entry is checked against the book built from those before it, so a file that breaks a
    // rule is refused like a damaged one. A parse error stops this before any entry is replayed.
    for (int i = 0; i < parsed.entries.size() && reading.error.isEmpty(); ++i) {
        const QString refusal = reading.book.refusal(parsed.entries.at(i));
        if (refusal.isEmpty())
            reading.book.add(parsed.entries.at(i));
        else
            reading.error = VarnelError::format(kBrokenRule, {QString::number(i + 1), refusal});
    }
    // A refused file leaves no partial book behind.
    if (!reading.error.isEmpty())
        reading.book = {};
    return reading;
}

} // namespace

FollowUpRecords::FollowUpRecords(const QString &path)
    : m_file(path)
{
}

QString FollowUpRecords::load(qint64 now)
{
    // Everything is reset first, so load may be called again on the same object.
    m_file.close();
    m_book = {};
    m_bytes = 0;
    m_held = false;
    const QString path = m_file.fileName();
    // With no file, m_bytes stays 0, and the first record creates the file.
    if (!QFile::exists(path))
        return {};
    QFile file(path);
    Reading reading = readFile(file);
    if (!reading.error.isEmpty()) {
        m_held = true;
        const DamagedFile::Kept kept = DamagedFile::setAside(path, now);
        return DamagedFile::report(path, reading.error, kept) + kNotWritten.text();
    }
    m_book = std::move(reading.book);
    m_bytes = reading.intactBytes; // an append that cannot open the file now tries again then
    if (!reading.tornTail) {
        try {
            openForAppend(reading.intactBytes);
        } catch (const VarnelError &error) {
            return error.message();
        }
        return {};
    }
    // The cut record is kept in the copy before the file is cut back to its intact records,
    // on the slight chance it is a damaged length rather than a torn append.
    const DamagedFile::Kept kept = DamagedFile::setAside(path, now);
    // When no copy could be kept, the file is left untouched and is not written, so the cut record
    // is never lost.
    if (kept.copy.isEmpty()) {
        m_held = true;
        return DamagedFile::report(path, {}, kept).trimmed() + kNotWritten.text();
    }
    try {
        openForAppend(reading.intactBytes);
        // The file is cut back to its intact records and synced before any new record follows
        // them.
        if (!m_file.resize(reading.intactBytes) || !DiskSync::syncFile(m_file))
            fail(m_file.errorString());
    } catch (const VarnelError &error) {
        m_held = true;
        return VarnelError::format(kTornTail, {path, kept.copy}) + u'\n' + error.message();
    }
    return VarnelError::format(kTornTail, {path, kept.copy});
}

FollowUpBook FollowUpRecords::read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    Reading reading = readFile(file);
    if (!reading.error.isEmpty())
        throw VarnelError(VarnelError::format(kFileLoadFailed, {path, reading.error}));
    return std::move(reading.book);
}

void FollowUpRecords::openForAppend(qint64 size)
{
    // Unbuffered, so each write goes to the system at once. It is opened for read and write rather
    // than append, so that record can cut a failed write back and seek.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !m_file.seek(size))
        fail(m_file.errorString());
    m_bytes = size;
}

void FollowUpRecords::record(const FollowUpEntry &entry)
{
    const QString refusal = m_book.refusal(entry);
    if (!refusal.isEmpty())
        throw VarnelError(refusal);
    // While held, the entry still joins the book but never the file.
    if (!m_held) {
        if (m_bytes == 0) {
            // The first entry ever: the file comes into being whole, header and all.
            if (const QString reason =
                    FileReplace::tryReplace(fileName(), FollowUpFormat::header());
                !reason.isEmpty())
                fail(reason);
            openForAppend(FollowUpFormat::kHeaderSize);
        } else if (!m_file.isOpen()) {
            openForAppend(m_bytes); // closed by an earlier failure
        }
        const QByteArray record = FollowUpFormat::recordOf(entry);
        if (!writeAll(m_file, record.constData(), record.size())) {
            const QString reason = m_file.errorString();
            // A part of the record would make every later one unreadable behind it.
            if (!m_file.resize(m_bytes) || !m_file.seek(m_bytes))
                m_file.close();
            throw VarnelError(VarnelError::format(ErrorText::kCannotWrite,
                                                  {fileName(), SystemReason::of(reason)}));
        }
        m_bytes += record.size();
    }
    m_book.add(entry);
}

void FollowUpRecords::sync()
{
    // With the file not open (held, not yet created, or closed by a failure), there is nothing to
    // sync and no error.
    if (m_file.isOpen() && !DiskSync::syncFile(m_file))
        throw VarnelError(VarnelError::format(
            ErrorText::kCannotWrite, {fileName(), SystemReason::of(m_file.errorString())}));
}

void FollowUpRecords::fail(const QString &reason)
{
    // Closing here makes the next record reopen the file at m_bytes instead of writing wherever
    // the failed call left it.
    m_file.close();
    throw VarnelError(
        VarnelError::format(ErrorText::kCannotWrite, {fileName(), SystemReason::of(reason)}));
}
