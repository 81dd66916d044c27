#pragma once

// Data files of a grown site, written as the console saves them: clients whose number cells
// carry the attributes LoadClient gives them, devices with some marks, and a full Event log.
#include "common/Table.h"
#include "storage/GridTableFile.h"

#include <QDir>
#include <QString>

namespace FullData {

constexpr qint64 kNow = 1710237600;

// "clients.dbt" and "Devices.bin"; row n is the client "Клиент n, сграда n%40" on 0888 and n.
inline void writeClientsAndDevices(const QString &dir, int clientCount, int deviceCount)
{
    Table clients(3);
    Table devices(5);
    clients.setRows(clientCount + 1);
    devices.setRows(deviceCount + 1);
    CellAttributes number;
    number.fontName = QStringLiteral("Tahoma");
    number.fontSize = 12;
    number.alignment = QStringLiteral("taRightJustify");
    for (int row = 1; row <= std::max(clientCount, deviceCount); ++row) {
        const QString name = QStringLiteral("Клиент %1, сграда %2").arg(row).arg(row % 40);
        const QString phone = QStringLiteral("0888%1").arg(row, 6, 10, QLatin1Char('0'));
        if (row <= clientCount) {
            clients.setInt(0, row, row);
            clients.setAttributes(0, row, number);
            clients.setCell(1, row, name);
            clients.setCell(2, row, phone);
        }
        if (row <= deviceCount) {
            devices.setInt(0, row, row);
            devices.setCell(1, row, name);
            devices.setCell(2, row, phone);
            if (row % 10 == 0)
                devices.setInt(3, row, qint32(kNow));
            if (row % 25 == 0)
                devices.setInt(4, row, qint32(kNow));
        }
    }
    GridTableFile::save(clients, QDir(dir).filePath(QStringLiteral("clients.dbt")));
    GridTableFile::save(devices, QDir(dir).filePath(QStringLiteral("Devices.bin")));
}

inline void writeFullData(const QString &dir, int clientCount, int deviceCount, int logRows)
{
    writeClientsAndDevices(dir, clientCount, deviceCount);
    Table log(3);
    log.setRows(logRows);
    for (int row = 1; row < logRows; ++row) {
        log.setCell(0, row,
                    QStringLiteral("%1.03.2024 10:%2")
                        .arg(1 + row % 28, 2, 10, QLatin1Char('0'))
                        .arg(row % 60, 2, 10, QLatin1Char('0')));
        log.setCell(1, row,
                    QStringLiteral("Клиент %1, сграда %2")
                        .arg(row % std::max(1, deviceCount))
                        .arg(row % 40));
        log.setCell(2, row, QStringLiteral("Неизправно устройство"));
    }
    GridTableFile::save(log, QDir(dir).filePath(QStringLiteral("Log.dbt")));
}

} // namespace FullData
