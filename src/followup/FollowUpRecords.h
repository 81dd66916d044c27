#pragma once

#include "followup/FollowUpBook.h"

#include <QFile>
#include <QString>
#include <QStringView>

// The follow-up book and its file in the data folder, written an entry at a time: each entry is
// checked against the book, handed to the system whole (a killed program loses none of it) and
// reaches the disk at the next sync. No other file is ever written from here.
class FollowUpRecords final
{
public:
    static constexpr QStringView kFileName = u"FollowUp.bin";

    explicit FollowUpRecords(const QString &path);

    QString fileName() const { return m_file.fileName(); }

    // Reads the file, if there is one, and goes on appending after it. A file that is damaged,
    // of another format or breaks the book's rules is refused whole: it is kept aside as
    // "<name>.damaged-<stamp>", the book starts empty and the file is not written this run.
    // One whose last record was cut short keeps the entries before it, after the same copy.
    // Returns what the operator is to be told; empty when all was well.
    QString load(qint64 now);

    // The book of a file, read without writing anything; an absent file is an empty book.
    // Throws VarnelError with the reason when the file is refused.
    static FollowUpBook read(const QString &path);

    const FollowUpBook &book() const { return m_book; }
    // Whether entries reach the file; not after a file that was refused or could not be kept.
    bool isWritten() const { return !m_held; }

    // Checks the entry against the book, writes it and adds it. Throws VarnelError with the
    // book's refusal, or when the disk refuses: the entry is then in neither, and the file holds
    // what it held before.
    void record(const FollowUpEntry &entry);
    // Data-syncs what was recorded; throws VarnelError when the disk refuses.
    void sync();

private:
    void openForAppend(qint64 size);
    [[noreturn]] void fail(const QString &reason);

    QFile m_file;
    FollowUpBook m_book;
    qint64 m_bytes = 0;
    bool m_held = false;
};
