#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

class FileWorker;

// The Event log's journal beside "Log.dbt": one record per entry recorded since that file was
// last written, so that a new entry costs a short append instead of a rewrite of the whole log.
// The journal names the exact "Log.dbt" it extends (a digest of its bytes). Each record carries
// its length and a checksum, so a damaged record costs only itself: reading goes on at the next
// intact one.
//
// "Log.dbt" is rewritten on a worker while new entries go on being appended here: a checkpoint
// record, written before the new file replaces the old one, tells which of the entries the new
// file holds, so that whichever of the two a crash leaves, every entry is found exactly once.
// Appends and the worker's steps may run on different threads.
class EventJournal final
{
public:
    // A journal past either bound asks for "Log.dbt" to be rewritten and the journal emptied.
    static constexpr int kRewriteEntries = 1000;
    static constexpr qint64 kRewriteBytes = 1 << 20;
    // Reader bounds, far above what the rewrite bounds let a journal reach.
    static constexpr qint64 kMaxFileBytes = 8 << 20;
    static constexpr int kMaxRecordBytes = 64 * 1024;
    static constexpr int kCellsPerEntry = 3;
    static constexpr int kMaxCellBytes = kMaxRecordBytes / kCellsPerEntry - 4;

    // A "Log.dbt" of this digest holds the first entries of the journal.
    struct Checkpoint
    {
        QByteArray digest;
        int entries = 0;
    };

    struct Contents
    {
        QByteArray base;            // digest of the "Log.dbt" the entries follow; empty if none
        QList<QStringList> entries; // intact records in order
        QList<Checkpoint> checkpoints;
        // Stretches of bytes that are no intact record (each held at least one record, or the
        // torn start of one), skipped on the way to the next intact record or the end.
        int damaged = 0;
        // Why a journal that exists could not be read, as the system says it.
        QString readError;

        // How many of the entries a "Log.dbt" of fileDigest holds, by the last checkpoint that
        // names it: a save cut short between replacing the file and rebasing the journal.
        // Nothing when no checkpoint names it.
        std::optional<qsizetype> heldByCheckpoint(const QByteArray &fileDigest) const;
    };

    // Digest naming a "Log.dbt" by its bytes (an absent file has the digest of no bytes).
    static QByteArray digestOf(QByteArrayView logBytes);
    // Reads a journal's bytes, skipping every stretch that is not an intact record.
    static Contents parse(QByteArrayView bytes);
    static QByteArray recordOf(const QStringList &cells);

    explicit EventJournal(const QString &fileName);

    QString fileName() const { return m_file.fileName(); }
    // The journal file as it is now, bounded; an absent file holds nothing, an unreadable one
    // nothing but its readError.
    Contents read() const;

    // Goes on appending after contents, what read() gave: a journal with damaged stretches is
    // first rewritten from its intact records (keep a copy before, if it matters). Throws when
    // the file cannot be written.
    void resume(const Contents &contents);
    // Empties the journal atomically and bases it on a freshly written "Log.dbt".
    void reset(const QByteArray &base);
    bool isOpen() const;

    // Hands the record to the system at once, so a killed program loses nothing of it; it
    // reaches the disk at the next sync. Throws when it cannot be written; the journal then
    // holds what it held before, and a later append may succeed (a disk with room again).
    void append(const QStringList &cells);
    // Data-syncs what was appended; throws when the disk refuses.
    void sync();
    // The same on worker, so that the caller never waits for the disk: what was appended until
    // now reaches it as soon as the worker gets to it. A refusal is reported through the
    // worker, once until a write succeeds again.
    void syncOn(FileWorker &worker);

    // Names the entries appended so far, for a "Log.dbt" written from the log as it is now.
    qint64 mark() const;
    // Before the "Log.dbt" of digest, holding the entries up to mark, replaces the file the
    // journal follows: records that and syncs it. Nothing to do while the journal is not open.
    // Throws when the disk refuses; the new file must then not replace the old one.
    void checkpoint(const QByteArray &digest, qint64 mark);
    // Once that file is on the disk: bases the journal on it, atomically, keeping the entries
    // appended after mark. Throws when it cannot be written; the journal is then closed.
    void rebase(const QByteArray &digest, qint64 mark);

    int entries() const;
    // The journal file's size as written so far.
    qint64 bytes() const;
    bool pastBound() const;

private:
    // Atomically replaces the file with header and records, then appends from its end.
    void rewrite(const QByteArray &base, const QList<QByteArray> &records);
    // Appends bytes whole or not at all; false when the disk refuses.
    bool appendWhole(const QByteArray &bytes);
    // Data-syncs a handle of its own, so a reset or close meanwhile cannot pull it away; the
    // lock is not held meanwhile. Empty when done, else the system's reason.
    QString syncUnlocked(QMutexLocker<QMutex> &lock);
    [[noreturn]] void fail(const QString &reason);

    mutable QMutex m_lock;
    QFile m_file;
    // The entry records since the base, and the mark of the first of them.
    QList<QByteArray> m_records;
    qint64 m_baseMark = 0;
    qint64 m_bytes = 0;
};
