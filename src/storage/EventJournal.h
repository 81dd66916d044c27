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
// The journal names the exact "Log.dbt" it extends (a digest of its bytes); a journal whose base
// is not the file on disk was already folded into it by a rewrite and is ignored.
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
        QList<QStringList> entries; // complete records in order
        qint64 validBytes = 0;      // where the first torn or foreign byte starts
    };

    // Digest naming a "Log.dbt" by its bytes (an absent file has the digest of no bytes).
    static QByteArray digestOf(QByteArrayView logBytes);
    // Reads a journal's bytes; anything after the last complete, intact record is ignored.
    static Contents parse(QByteArrayView bytes);
    static QByteArray recordOf(const QStringList &cells);

    explicit EventJournal(const QString &fileName);

    QString fileName() const { return m_file.fileName(); }
    // The journal file as it is now, bounded; an absent or unreadable file holds nothing.
    Contents read() const;

    // Opens the journal for appending after its intact records when it extends base; else
    // starts it over, empty, on base. Throws when the file cannot be written.
    void open(const QByteArray &base);
    // Empties the journal atomically and bases it on a freshly written "Log.dbt".
    void reset(const QByteArray &base);
    bool isOpen() const { return m_file.isOpen(); }

    // Hands the record to the system at once, so a killed program loses nothing of it; it
    // reaches the disk at the next sync. Throws when it cannot be written.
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
    [[noreturn]] void fail();

    QFile m_file;
    int m_entries = 0;
    qint64 m_bytes = 0;
};
