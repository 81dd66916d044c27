/*
 * Gives registration tests in-memory tables wired to fakes. FakeSender keeps what would go to the
 * modem and can act as if the port were gone. FakeSaver snapshots the Device table's data rows at
 * each save, or throws. RegistrationFixture builds the clients, devices and problems tables with
 * 3, 5 and 4 columns and hands them to ClientTables together with the saver and the clients file.
 * Members are initialised in declaration order, and several take earlier ones by reference or use
 * their value: saver takes devices, clientsFile uses programDir, clientsOnDisk uses clock and
 * operatorChannel, and tables uses all of these. So any reordering must keep each member below the
 * ones it uses.
 */
#pragma once

#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "i18n/MessageCatalogue.h"
#include "modem/ModemSender.h"
#include "modem/ModemState.h"
#include "registration/ClientTables.h"
#include "supervision/ClientsFile.h"
#include "supervision/DeviceTableSaver.h"
#include "support/ManualClock.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

struct FakeSender : ModemSender
{
    QStringList sent;
    bool portPresent = true;

    // Nothing is recorded while portPresent is false, and the false return lets the caller see the
    // failed send.
    bool SendDataToModem(const QString &s) override
    {
        if (portPresent)
            sent << s;
        return portPresent;
    }
};

// Rows of a table from row 1 on, cells joined by "|", for compact comparisons.
inline QStringList dataRows(const Table &table)
{
    QStringList rows;
    // Starts at row 1, so row 0 (the header) is never in the result. A table with only a header
    // gives an empty list.
    for (int row = 1; row < table.rows(); ++row) {
        QStringList cells;
        for (int col = 0; col < table.cols(); ++col)
            cells << table.cell(col, row);
        rows << cells.join(u'|');
    }
    return rows;
}

// Fills data rows from "cell|cell|..." lines.
inline void fillRows(Table &table, const QStringList &rows)
{
    // One extra row keeps row 0 for the header: two lines give three rows, and data goes into rows
    // 1 and 2.
    table.setRows(rows.size() + 1);
    for (int row = 1; row <= rows.size(); ++row) {
        // A line with fewer cells than the table has columns leaves the remaining cells of that
        // row unset.
        const QStringList cells = rows[row - 1].split(u'|');
        for (int col = 0; col < cells.size(); ++col)
            table.setCell(col, row, cells[col]);
    }
}

// Records the Device table's data rows at each save, so tests see what was written.
struct FakeSaver : DeviceTableSaver
{
    // Keeps a reference, so the table must outlive the saver. In RegistrationFixture, devices is
    // declared before saver for this reason.
    explicit FakeSaver(const Table &saved)
        : devices(saved)
    {
    }

    const Table &devices;
    QStringList savedRows;
    int saves = 0;
    bool failing = false;

    void SaveStatusTable() override
    {
        // The throw comes before the count, so a failed save leaves saves and savedRows as they
        // were after the last good one.
        if (failing)
            throw VarnelError(QStringLiteral("Cannot create file \"Devices.bin\". Access denied"));
        ++saves;
        savedRows = dataRows(devices);
    }
};

struct RegistrationFixture
{
    // Every fixture starts with the modem's port marked open.
    RegistrationFixture() { modem.setPortOpen(true); }

    Table clients{3};
    Table devices{5};
    Table problems{4};
    MessageCatalogue messages;
    // Where a failed check or registration is reported.
    OperatorChannel operatorChannel;
    FakeSender sender;
    ModemState modem;
    FakeSaver saver{devices};
    QTemporaryDir programDir;
    // The file lies inside the temporary programDir, so it disappears with the fixture.
    const QString clientsFile = programDir.filePath(QStringLiteral("clients.dbt"));
    ManualClock clock{1700000000};
    ClientsFile clientsOnDisk{clients, clientsFile, clock, operatorChannel};
    ClientTables tables{clients, devices, problems, messages, saver, clientsOnDisk};
};
