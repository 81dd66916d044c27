/*
 * Keeps an append-only journal file made of a 4-byte magic and a 32-byte digest of the base log,
 * followed by records. Each record is framed by a 32-bit length and a CRC-32 of its payload. Entry
 * records hold three length-prefixed UTF-8 cells; checkpoint records set the length's top bit and
 * hold a digest and an entry count. parse walks the records and steps byte by byte over damage.
 * resume, reset and rebase rewrite the file through FileReplace and reopen it at its end, while
 * append and checkpoint add records under m_lock.
 */
#include "storage/EventJournal.h"

#include "common/SystemReason.h"
#include "common/VarnelError.h"
#include "storage/DiskSync.h"
#include "storage/FileReplace.h"
#include "storage/FileWorker.h"
#include "storage/RecordBytes.h"
#include "storage/WriteAll.h"

#include <QFileInfo>

#include <openssl/sha.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kNotOpen{u"lblstrJournalNotOpen", u"The journal is not open."};
// Only the four characters are used, without the terminating null, as kMagicSize says.
constexpr char kMagic[] = "VJNL";
constexpr qsizetype kMagicSize = 4;
constexpr qsizetype kDigestSize = 32;
// 36 bytes: the magic, then the base digest.
constexpr qsizetype kHeaderSize = kMagicSize + kDigestSize;
constexpr qsizetype kRecordHead = 8; // payload length, CRC-32 of the payload
// A checkpoint's length carries this bit, which no entry's length can have; its payload is a
// digest and a count of entries.
constexpr quint32 kCheckpointFlag = 0x80000000u;
// 36 bytes: a 32-byte digest followed by a 4-byte entry count.
constexpr qsizetype kCheckpointPayload = kDigestSize + 4;

using RecordBytes::appendU32;
using RecordBytes::crcOf;
using RecordBytes::u32At;

// The cells of one payload, or nothing when its structure is not that of a record.
std::optional<QStringList> cellsOf(QByteArrayView payload)
{
    QStringList cells;
    qsizetype at = 0;
    // A payload must hold exactly kCellsPerEntry cells; bytes left after the last one reject it at
    // the check below.
    for (int i = 0; i < EventJournal::kCellsPerEntry; ++i) {
        if (payload.size() - at < 4)
            return std::nullopt;
        const quint32 length = u32At(payload, at);
        at += 4;
        // Checking the length against the bytes left, before slicing, keeps a corrupt length from
        // reading past the payload.
        if (length > quint32(EventJournal::kMaxCellBytes) || length > quint32(payload.size() - at))
            return std::nullopt;
        cells.append(QString::fromUtf8(payload.sliced(at, qsizetype(length))));
        at += qsizetype(length);
    }
    if (at != payload.size())
        return std::nullopt;
    return cells;
}

// "Unable to write to <file>. <the system's reason>"
QString writeFailure(const QString &fileName, const QString &reason)
{
    return VarnelError::format(ErrorText::kUnableToWrite, {fileName}) + u". "_s +
           SystemReason::of(reason);
}

struct Record
{
    QStringList cells;
    // The bytes the whole record takes, head included, so parse can step past it.
    qsizetype size = 0;
};

QByteArray framed(quint32 lengthField, QByteArrayView payload)
{
    QByteArray record;
    appendU32(record, lengthField);
    appendU32(record, crcOf(payload));
    record.append(payload);
    return record;
}

// The intact checkpoint that starts at at, if one does.
std::optional<EventJournal::Checkpoint> checkpointAt(QByteArrayView bytes, qsizetype at)
{
    // The length field must equal flag|36 exactly; any other value is not a checkpoint.
    if (bytes.size() - at < kRecordHead + kCheckpointPayload ||
        u32At(bytes, at) != (kCheckpointFlag | quint32(kCheckpointPayload)))
        return std::nullopt;
    const QByteArrayView payload = bytes.sliced(at + kRecordHead, kCheckpointPayload);
    const quint32 entries = u32At(payload, kDigestSize);
    // A count above the file byte cap cannot be real and rejects the record even if its CRC
    // matches.
    if (crcOf(payload) != u32At(bytes, at + 4) || entries > quint32(EventJournal::kMaxFileBytes))
        return std::nullopt;
    return EventJournal::Checkpoint{payload.first(kDigestSize).toByteArray(), int(entries)};
}

// The intact record that starts at at, if one does.
std::optional<Record> recordAt(QByteArrayView bytes, qsizetype at)
{
    if (bytes.size() - at < kRecordHead)
        return std::nullopt;
    const quint32 length = u32At(bytes, at);
    // kMaxCellBytes is 65536/3-4 = 21841, so three cells take at most 3*(4+21841) = 65535 bytes
    // and any record recordOf builds passes this cap.
    if (length > quint32(EventJournal::kMaxRecordBytes) ||
        length > quint32(bytes.size() - at - kRecordHead))
        return std::nullopt;
    const QByteArrayView payload = bytes.sliced(at + kRecordHead, qsizetype(length));
    if (crcOf(payload) != u32At(bytes, at + 4))
        return std::nullopt;
    // A matching CRC alone is not enough; the payload must also parse as three cells.
    std::optional<QStringList> cells = cellsOf(payload);
    if (!cells)
        return std::nullopt;
    return Record{std::move(*cells), kRecordHead + qsizetype(length)};
}

} // namespace

QByteArray EventJournal::digestOf(QByteArrayView logBytes)
{
    // OpenSSL's SHA-256 rather than Qt's: the same digest, so every journal written so far
    // still names its file, at ten times the speed (it uses the processor's SHA instructions).
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    ::SHA256(reinterpret_cast<const unsigned char *>(logBytes.data()), size_t(logBytes.size()),
             reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

std::optional<qsizetype>
EventJournal::Contents::heldByCheckpoint(const QByteArray &fileDigest) const
{
    // The last checkpoint that names the digest wins. Its count is clamped to the entries actually
    // found: a checkpoint claiming 10 when damage left 8 intact gives 8.
    std::optional<qsizetype> held;
    for (const Checkpoint &checkpoint : checkpoints) {
        if (checkpoint.digest == fileDigest)
            held = std::min<qsizetype>(checkpoint.entries, entries.size());
    }
    return held;
}

EventJournal::Contents EventJournal::parse(QByteArrayView bytes)
{
    Contents contents;
    // Too short or wrong magic gives empty Contents, with no base and damaged 0.
    if (bytes.size() < kHeaderSize || bytes.first(kMagicSize) != QByteArrayView(kMagic))
        return contents;
    contents.base = bytes.sliced(kMagicSize, kDigestSize).toByteArray();
    // Bytes beyond kMaxFileBytes are ignored.
    bytes = bytes.first(std::min<qsizetype>(bytes.size(), kMaxFileBytes));
    qsizetype at = kHeaderSize;
    bool inDamage = false;
    while (at < bytes.size()) {
        if (std::optional<Record> record = recordAt(bytes, at)) {
            contents.entries.append(std::move(record->cells));
            at += record->size;
            inDamage = false;
            continue;
        }
        if (std::optional<Checkpoint> checkpoint = checkpointAt(bytes, at)) {
            contents.checkpoints.append(std::move(*checkpoint));
            at += kRecordHead + kCheckpointPayload;
            inDamage = false;
            continue;
        }
        // Byte by byte to the next intact record: the length, checksum and cell structure
        // together make a false start there most unlikely.
        if (!std::exchange(inDamage, true))
            ++contents.damaged;
        ++at;
    }
    return contents;
}

QByteArray EventJournal::recordOf(const QStringList &cells)
{
    QByteArray payload;
    // cells.value(i) yields an empty string for a missing cell, so a short list still gives three
    // cells; cells past the third are dropped.
    for (int i = 0; i < kCellsPerEntry; ++i) {
        // A cell too long for a record is cut at a character boundary rather than lost whole.
        QByteArray text = cells.value(i).toUtf8();
        if (text.size() > kMaxCellBytes) {
            qsizetype cut = kMaxCellBytes;
            // Backs up over UTF-8 continuation bytes (10xxxxxx) so the cut lands on a lead byte.
            // If a 3-byte character starts at 21840, byte 21841 is a continuation, so cut becomes
            // 21840 and the whole character is dropped.
            while (cut > 0 && (quint8(text.at(cut)) & 0xC0) == 0x80)
                --cut;
            text.truncate(cut);
        }
        appendU32(payload, quint32(text.size()));
        payload.append(text);
    }
    return framed(quint32(payload.size()), payload);
}

EventJournal::EventJournal(const QString &fileName)
    : m_file(fileName)
{
}

EventJournal::Contents EventJournal::read() const
{
    QFile file(m_file.fileName());
    // An absent file gives empty Contents with no readError.
    if (!file.exists())
        return {};
    Contents contents;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.readError = file.errorString();
        return contents;
    }
    // At most kMaxFileBytes are read.
    const QByteArray bytes = file.read(kMaxFileBytes);
    if (file.error() != QFileDevice::NoError) {
        contents.readError = file.errorString();
        return contents;
    }
    return parse(bytes);
}

void EventJournal::resume(const Contents &contents)
{
    const QMutexLocker lock(&m_lock);
    m_file.close();
    QList<QByteArray> records;
    qint64 size = kHeaderSize;
    for (const QStringList &cells : contents.entries) {
        records.append(recordOf(cells));
        size += records.constLast().size();
    }
    // Appending goes on where the intact records end; anything else there is rewritten away,
    // or the next record would be unreadable behind it.
    if (contents.damaged == 0 && contents.checkpoints.isEmpty() &&
        QFileInfo(m_file.fileName()).size() == size) {
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !m_file.seek(size))
            fail(m_file.errorString());
        m_records = std::move(records);
        // Marks restart from 0 in each session, both here and on rewrite.
        m_baseMark = 0;
        m_bytes = size;
        return;
    }
    m_baseMark = 0;
    rewrite(contents.base, records);
}

void EventJournal::reset(const QByteArray &base)
{
    const QMutexLocker lock(&m_lock);
    m_baseMark = 0;
    rewrite(base, {});
}

void EventJournal::rewrite(const QByteArray &base, const QList<QByteArray> &records)
{
    m_file.close();
    m_records.clear();
    QByteArray bytes(kMagic, kMagicSize);
    bytes.append(base.left(kDigestSize));
    for (const QByteArray &record : records)
        bytes.append(record);
    // If replace throws, the file stays closed and m_records empty, so later appends fail with
    // kNotOpen.
    FileReplace::replace(m_file.fileName(), bytes);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !m_file.seek(bytes.size()))
        fail(m_file.errorString());
    m_records = records;
    m_bytes = bytes.size();
}

bool EventJournal::isOpen() const
{
    const QMutexLocker lock(&m_lock);
    return m_file.isOpen();
}

int EventJournal::entries() const
{
    const QMutexLocker lock(&m_lock);
    return int(m_records.size());
}

qint64 EventJournal::bytes() const
{
    const QMutexLocker lock(&m_lock);
    return m_bytes;
}

bool EventJournal::pastBound() const
{
    const QMutexLocker lock(&m_lock);
    return m_records.size() >= kRewriteEntries || m_bytes >= kRewriteBytes;
}

qint64 EventJournal::mark() const
{
    const QMutexLocker lock(&m_lock);
    // Counts across rebases: a base mark of 1000 with 5 records since gives 1005.
    return m_baseMark + m_records.size();
}

bool EventJournal::appendWhole(const QByteArray &bytes)
{
    // m_bytes grows only when the whole record was written, so it always marks the end of the last
    // whole record.
    if (writeAll(m_file, bytes.data(), bytes.size())) {
        m_bytes += bytes.size();
        return true;
    }
    return false;
}

void EventJournal::append(const QStringList &cells)
{
    const QMutexLocker lock(&m_lock);
    if (!m_file.isOpen())
        fail(kNotOpen.text());
    const QByteArray record = recordOf(cells);
    if (!appendWhole(record)) {
        const QString reason = m_file.errorString();
        // A part of the record would make the next one unreadable behind it.
        if (!m_file.resize(m_bytes) || !m_file.seek(m_bytes))
            m_file.close();
        throw VarnelError(writeFailure(m_file.fileName(), reason));
    }
    // The encoded record is kept so rewrite and rebase can write it again without encoding it
    // anew.
    m_records.append(record);
}

void EventJournal::checkpoint(const QByteArray &digest, qint64 mark)
{
    QMutexLocker lock(&m_lock);
    if (!m_file.isOpen())
        return;
    QByteArray payload = digest.left(kDigestSize);
    // The count is relative to m_baseMark and clamped to 0..records: base 1000, mark 1007 and 12
    // records give 7; a mark below the base gives 0.
    appendU32(payload, quint32(std::clamp<qint64>(mark - m_baseMark, 0, m_records.size())));
    if (!appendWhole(framed(kCheckpointFlag | quint32(payload.size()), payload))) {
        const QString reason = m_file.errorString();
        if (!m_file.resize(m_bytes) || !m_file.seek(m_bytes))
            m_file.close();
        throw VarnelError(writeFailure(m_file.fileName(), reason));
    }
    // The checkpoint must be on the disk before the caller replaces Log.dbt; syncUnlocked may
    // release the lock while it waits.
    const QString reason = syncUnlocked(lock);
    if (!reason.isEmpty())
        throw VarnelError(writeFailure(m_file.fileName(), reason));
}

void EventJournal::rebase(const QByteArray &digest, qint64 mark)
{
    const QMutexLocker lock(&m_lock);
    // Base 0, mark 7 and 12 records keep the last 5 with a new base mark of 7, so mark() is still
    // 12.
    const qsizetype covered = std::clamp<qint64>(mark - m_baseMark, 0, m_records.size());
    const QList<QByteArray> kept = m_records.sliced(covered);
    m_baseMark = mark;
    rewrite(digest, kept);
}

void EventJournal::sync()
{
    QMutexLocker lock(&m_lock);
    const QString reason = syncUnlocked(lock);
    if (!reason.isEmpty())
        throw VarnelError(writeFailure(m_file.fileName(), reason));
}

QString EventJournal::syncUnlocked(QMutexLocker<QMutex> &lock)
{
    if (!m_file.isOpen())
        return {};
#ifdef Q_OS_UNIX
    // A duplicated handle stays valid even if another thread closes m_file while the lock is
    // released for the fdatasync.
    const int handle = ::dup(m_file.handle());
    if (handle >= 0) {
        lock.unlock();
        const bool synced = ::fdatasync(handle) == 0;
        const QString reason = synced ? QString() : qt_error_string(errno);
        ::close(handle);
        return reason;
    }
#endif
    // errno is cleared first so a leftover value is not taken as this failure's reason.
    errno = 0;
    if (!DiskSync::syncFile(m_file))
        return errno != 0 ? qt_error_string(errno) : m_file.errorString();
    return {};
}

void EventJournal::syncOn(FileWorker &worker)
{
    // this and worker are captured by reference and must outlive the queued write. A failure's
    // message is handed back to the owner's thread, where reportOnce shows it once.
    worker.run([this, &worker] {
        try {
            sync();
        } catch (const VarnelError &error) {
            worker.later([&worker, message = error.message()] { worker.reportOnce(message); });
        }
    });
}

void EventJournal::fail(const QString &reason)
{
    // Closing first makes every later append throw kNotOpen instead of writing into a file in an
    // unknown state.
    m_file.close();
    throw VarnelError(writeFailure(m_file.fileName(), reason));
}
