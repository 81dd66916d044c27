#pragma once

#include "common/Table.h"
#include "storage/GridTableFile.h"

#include <QDir>
#include <QString>

// A registered site for the real console: devices "Лампа 0", "Лампа 1", ... (or all of one
// name) with phones "0888100000", "0888100001", ..., the same rows in "clients.dbt" and
// "Devices.bin". Device i of a stream counts on past the last one, starting again from the first.
struct SiteTables
{
    int devices;
    QString sharedName = {}; // when not empty, the name of every device

    QString name(int i) const
    {
        return sharedName.isEmpty() ? QStringLiteral("Лампа %1").arg(i % devices) : sharedName;
    }
    QString phone(int i) const { return QStringLiteral("0888%1").arg(100000 + i % devices); }

    void write(const QDir &dir) const
    {
        Table clients(3);
        Table deviceTable(5);
        clients.setRows(devices + 1);
        deviceTable.setRows(devices + 1);
        for (int row = 1; row <= devices; ++row) {
            for (Table *table : {&clients, &deviceTable}) {
                table->setInt(0, row, row);
                table->setCell(1, row, name(row - 1));
                table->setCell(2, row, phone(row - 1));
            }
        }
        GridTableFile::save(clients, dir.filePath(QStringLiteral("clients.dbt")));
        GridTableFile::save(deviceTable, dir.filePath(QStringLiteral("Devices.bin")));
    }
};
