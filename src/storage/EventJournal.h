#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QThreadPool;

// The Event log's journal beside "Log.dbt": one record per entry recorded since that file was
// last written, so that a new entry costs a short append instead of a rewrite of the whole log.
// The journal names the exact "Log.dbt" it extends (a digest of its bytes). Each record carries
// its length and a checksum, so a damaged record costs only itself: reading goes on at the next
// intact one.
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

    struct Contents
    {
        QByteArray base;            // digest of the "Log.dbt" the entries follow; empty if none
        QList<QStringList> entries; // intact records in order
        // Stretches of bytes that are no intact record (each held at least one record, or the
        // torn start of one), skipped on the way to the next intact record or the end.
        int damaged = 0;
        // Why a journal that exists could not be read, as the system says it.
        QString readError;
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
    bool isOpen() const { return m_file.isOpen(); }

    // Hands the record to the system at once, so a killed program loses nothing of it; it
    // reaches the disk at the next sync. Throws when it cannot be written; the journal then
    // holds what it held before, and a later append may succeed (a disk with room again).
    void append(const QStringList &cells);
    // Data-syncs what was appended; throws when the disk refuses.
    void sync();
    // The same on worker, so that the caller never waits for the disk: what was appended until
    // now reaches it as soon as the worker gets to it. A refusal is handed to failed, on the
    // worker's thread.
    void syncOn(QThreadPool &worker, std::function<void(const QString &message)> failed);

    int entries() const { return m_entries; }
    bool pastBound() const { return m_entries >= kRewriteEntries || m_bytes >= kRewriteBytes; }

private:
    // Atomically replaces the file with header and records, then appends from its end.
    void rewrite(const QByteArray &base, const QByteArray &records, int entries);
    [[noreturn]] void fail(const QString &reason);

    QFile m_file;
    int m_entries = 0;
    qint64 m_bytes = 0;
};
