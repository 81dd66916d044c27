#pragma once

#include "followup/FollowUpBook.h"

#include <QList>
#include <QString>

class Table;

// What a report is drawn from, as plain rows that a worker thread may own: the Event log, the
// Device table and the Client table, copied out of the tables (or read from their files).
struct ReportSource
{
    struct LogRow
    {
        QString date;
        QString device;
        QString text;
    };
    struct DeviceRow
    {
        QString number;
        QString name;
        QString phone;
        QString status;
        QString battery;
    };
    struct ClientRow
    {
        QString name;
        QString phone;
    };

    QList<LogRow> log;
    QList<DeviceRow> devices;
    QList<ClientRow> clients;
    FollowUpBook followUp;       // what was done about each fault, by whom and when
    bool journalIgnored = false; // see Logbook::journalIgnored

    // Data rows only; rows without any text (the empty row of an empty table) are left out.
    static ReportSource fromTables(const Table &log, const Table &devices, const Table &clients);
};
