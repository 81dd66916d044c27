#pragma once

#include "common/ColumnIndex.h"
#include "common/Table.h"
#include "supervision/ClientsFile.h"
#include "supervision/DeviceTableFile.h"
#include "supervision/DeviceTableSaver.h"
#include "supervision/RecordedEvent.h"

#include <QObject>
#include <QString>

class Clock;
class OperatorChannel;

// The Client table (the master list registration edits, "clients.dbt" in the program's
// directory, written by its ClientsFile only) and the Device table derived from it (the working
// table of supervision, "Devices.bin" in the working directory), with the lookups by phone
// number.
class DeviceTables final : public QObject, public DeviceTableSaver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceTables)

public:
    enum ClientColumn { kClientNumber = 0, kClientName = 1, kClientPhone = 2 };
    enum DeviceColumn {
        kDeviceNumber = 0,
        kDeviceName = 1,
        kDevicePhone = 2,
        kDeviceStatus = 3,
        kDeviceBattery = 4
    };
    static constexpr QStringView kClientsFileName = u"clients.dbt";
    static constexpr QStringView kDevicesFileName = u"Devices.bin";

    // Failures to write "Devices.bin" are reported to the operator through operatorChannel.
    DeviceTables(const Clock &clock, const QString &programDir, const QString &workingDir,
                 OperatorChannel &operatorChannel, QObject *parent = nullptr);

    Table &clients() { return m_clients; }
    const Table &clients() const { return m_clients; }
    Table &devices() { return m_devices; }
    const Table &devices() const { return m_devices; }

    // First Device table row whose phone equals phone exactly; index is left alone on a miss.
    bool FindPhone(const QString &phone, int &index) const;
    // The device of Device table row row, as an event about it records it.
    EventDevice eventDevice(int row) const;
    // The device an event about the lamp name with phone records: the phone's first Device
    // table row, or none when it has no row (a client not carried over, or already removed).
    EventDevice eventDeviceOf(const QString &phone, const QString &name) const;
    // The device of an entry read back from the Event log's file, which keeps only its name:
    // the one Device table row of that name, or whose phone the text is. None when no row has
    // it, or when several lamps share the name: a lamp picked among them might be the wrong one.
    EventDevice deviceNamed(const QString &deviceText) const;
    // Client name of the first Client table row whose phone equals phone exactly, else empty.
    QString GetDevice(const QString &phone) const;
    // Whether any Device table row holds a phone.
    bool AcitvePhones() const;
    // Has the whole Device table written to "Devices.bin" from a snapshot taken now, on the
    // file's worker. A damaged file that could not be kept aside is left alone.
    void SaveStatusTable() override;
    // A battery mark: sets the Battery cell of row and journals it; the journal is synced
    // within the flush delay, and "Devices.bin" rewritten once the journal is past its bound.
    void markBattery(int row, const QString &value);
    // From now on, marks are made durable delayMs after the first of each burst.
    void startFlushing(int delayMs) { m_file.startFlushing(delayMs); }
    // What the flush delay runs: the marks so far made durable, the file rewritten if due.
    void flush() { m_file.flush(); }
    // At exit: writes what "Devices.bin" lacks and waits until it is written.
    void finishSaving() { m_file.finish(); }
    // Waits until every write of "Devices.bin" asked for so far is done.
    void waitForSaves() { m_file.waitForWrites(); }

    // Start-up loads, each only when its file exists; true when the table came from its file.
    // The Client table is then set to its three columns; its headers are written by the
    // registration side. A file that fails to load is copied aside unchanged, its table starts
    // empty and the error, naming the file and its copy, is thrown.
    bool loadClients() { return m_clientsFile.load(); }
    bool loadDevices();
    // The one writer of "clients.dbt".
    ClientsFile &clientsFile() { return m_clientsFile; }

    QString clientsPath() const;
    QString devicesPath() const;
    QString devicesJournalPath() const { return m_file.journalPath(); }

private:
    void resetDevices();

    const Clock &m_clock;
    QString m_programDir;
    QString m_workingDir;
    Table m_clients;
    Table m_devices;
    ColumnIndex m_devicePhones{m_devices, kDevicePhone};
    ColumnIndex m_deviceNames{m_devices, kDeviceName};
    ColumnIndex m_clientPhones{m_clients, kClientPhone};
    DeviceTableFile m_file;
    ClientsFile m_clientsFile;
};
