#pragma once

#include <QDateTime>
#include <QString>

// Unix time here is local wall-clock seconds since 1970-01-01 00:00 with no time-zone shift:
// the local date and time are read as if they were UTC, and shown back the same way.
namespace UnixTime {

qint64 fromLocal(const QDateTime &local);
QDateTime toLocal(qint64 seconds);

// Tables: "dd.mm.yyyy hh:nn".
QString tableFormat(qint64 seconds);
// Last and next test: "dd.mm.yyyy hh:nn:ss".
QString longFormat(qint64 seconds);
// Trace lines: "dd.m.yyyy h:mm:ss".
QString traceFormat(qint64 seconds);
// Backup archive names: "yyyymmdd_hhnn".
QString archiveStamp(qint64 seconds);
// Rotated trace files: "mm_yy".
QString monthYear(qint64 seconds);
// Damaged-file copies: "yyyymmdd_hhnnss".
QString fileStamp(qint64 seconds);

// The 32-bit value a Unix time takes in table cells, the settings file and the controller's
// clock fields (wraps like a 32-bit signed integer).
qint32 toInt32(qint64 seconds);

} // namespace UnixTime
