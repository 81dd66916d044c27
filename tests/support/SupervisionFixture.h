#pragma once

#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "i18n/MessageCatalogue.h"
#include "supervision/BattProblems.h"
#include "supervision/CommProblems.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>

// One device row as the tests write it: name, phone, Status, Battery.
struct DeviceRow
{
    QString name;
    QString phone;
    QString status;
    QString battery;
};

// The supervision objects over a program directory and a working directory of their own, at a
// fixed time (2024-03-12 10:00:00).
struct SupervisionFixture
{
    static constexpr qint64 kNow = 1710237600;

    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    ManualClock clock{kNow};
    MessageCatalogue messages;
    // Where the parts report to the operator.
    OperatorChannel operatorChannel;
    DeviceTables tables{clock, programDir.path(), workingDir.path(), operatorChannel};
    EventLog log{clock, programDir.path(), operatorChannel};
    CommProblems problems{tables, messages};
    BattProblems battery{tables, messages};

    void setDevices(std::initializer_list<DeviceRow> rows)
    {
        Table &devices = tables.devices();
        devices.setRows(int(rows.size()) + 1);
        int row = 1;
        for (const DeviceRow &d : rows) {
            devices.setInt(DeviceTables::kDeviceNumber, row, row);
            devices.setCell(DeviceTables::kDeviceName, row, d.name);
            devices.setCell(DeviceTables::kDevicePhone, row, d.phone);
            devices.setCell(DeviceTables::kDeviceStatus, row, d.status);
            devices.setCell(DeviceTables::kDeviceBattery, row, d.battery);
            ++row;
        }
    }

    // The data rows of a table, each row's cells joined by "|".
    static QStringList dataRows(const Table &table)
    {
        QStringList out;
        for (int row = 1; row < table.rows(); ++row) {
            QStringList cells;
            for (int col = 0; col < table.cols(); ++col)
                cells << table.cell(col, row);
            out << cells.join(u'|');
        }
        return out;
    }

    // The event texts (column 2) of the log's data rows.
    QStringList logEvents() const
    {
        QStringList out;
        for (int row = 1; row < log.table().rows(); ++row)
            out << log.table().cell(2, row);
        return out;
    }
};
