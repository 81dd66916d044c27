#pragma once

#include "followup/FollowUpEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The follow-up file's bytes: "VFUP", the format's version, then one record per entry, each its
// payload's length, the payload's CRC-32 and the payload (the entry's fields, each its length
// and its UTF-8 text). Entries are only appended, so a kill can cut short only the last record.
namespace FollowUpFormat {

inline constexpr quint32 kVersion = 1;
inline constexpr qsizetype kHeaderSize = 8;
inline constexpr qsizetype kRecordHead = 8;
inline constexpr int kMaxRecordBytes = 16 * 1024;
// A text longer than this is cut at a character boundary, so that every record fits.
inline constexpr int kMaxTextBytes = 3000;

struct Parsed
{
    QList<FollowUpEntry> entries;
    // The bytes of the header and of the intact records before any damage or torn end.
    qsizetype intactBytes = 0;
    // The file ends in a record cut short, as a program stopped in the middle of an append
    // leaves it; the entries before it stand.
    bool tornTail = false;
    // Why the file is not a follow-up file that this program reads; empty when it is.
    QString error;
};

QByteArray header();
QByteArray recordOf(const FollowUpEntry &entry);
Parsed parse(QByteArrayView bytes);

} // namespace FollowUpFormat
