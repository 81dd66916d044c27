#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// Unix time here is local wall-clock seconds since 1970-01-01 00:00 with no time-zone shift:
// the local date and time are read as if they were UTC, and shown back the same way.
namespace UnixTime {

qint64 fromLocal(const QDateTime &local);
QDateTime toLocal(qint64 seconds);

// Tables: "dd.mm.yyyy hh:nn".
QString tableFormat(qint64 seconds);
// Reads a table date back; nothing for text of another form or a date that does not exist.
std::optional<qint64> fromTableFormat(QStringView text);
// Seconds of the given wall-clock date and time; the fields are taken as valid.
qint64 fromCivil(int year, int month, int day, int hour = 0, int minute = 0);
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
