/*
 * Builds the Client and Device tables, resolves phone numbers and names to Device table rows, and
 * hands every write of the Device table to its DeviceTableFile. Construction leaves the Device
 * table as a header row plus one blank row. loadDevices reads the file, pads any missing columns,
 * and only then opens the journal with the file's digest. Lookups go through column indexes on the
 * phone and name columns, and each treats row 0 as a miss.
 */
#include "supervision/DeviceTables.h"

#include "common/Clock.h"
#include "common/VarnelError.h"
#include "storage/DamagedFile.h"
#include "storage/GridTableFile.h"

#include <QDir>
#include <QFile>

namespace {

// Column 3 reads "Състояние" until the first rebuild writes the holders' headers.
const QStringView kInitialHeaders[] = {u"Ном.", u"Име", u"Телефон", u"Състояние", u"Батерия"};

} // namespace

// m_file and m_clientsFile take their paths from devicesPath() and clientsPath(), which read
// m_programDir and m_workingDir; those members are declared earlier, so they are already set.
DeviceTables::DeviceTables(const Clock &clock, const QString &programDir, const QString &workingDir,
                           OperatorChannel &operatorChannel, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_programDir(programDir)
    , m_workingDir(workingDir)
    , m_clients(3)
    , m_devices(5)
    , m_file(m_devices, devicesPath(), clock, operatorChannel)
    , m_clientsFile(m_clients, clientsPath(), clock, operatorChannel)
{
    resetDevices();
}

void DeviceTables::resetDevices()
{
    m_devices.beginRebuild();
    m_devices.clearCells();
    m_devices.setCols(5);
    // Row 0 holds the headers and row 1 is the one blank data row.
    m_devices.setRows(2);
    for (int col = 0; col < 5; ++col)
        m_devices.setCell(col, 0, kInitialHeaders[col].toString());
    m_devices.endRebuild();
}

EventDevice DeviceTables::eventDevice(int row) const
{
    return {row, m_devices.cell(kDeviceName, row), m_devices.cell(kDevicePhone, row)};
}

EventDevice DeviceTables::eventDeviceOf(const QString &phone, const QString &name) const
{
    // An empty phone gives row 0 without a lookup.
    return {phone.isEmpty() ? 0 : m_devicePhones.find(phone), name, phone};
}

EventDevice DeviceTables::deviceNamed(const QString &deviceText) const
{
    if (deviceText.isEmpty())
        return {};
    // A name held by several rows also yields 0 here, and the text is then tried as a phone.
    int row = m_deviceNames.findOnly(deviceText);
    if (row == 0)
        row = m_devicePhones.find(deviceText);
    // On a miss the text is kept as the name, with row 0 and no phone.
    return row > 0 ? eventDevice(row) : EventDevice{0, deviceText, {}};
}

bool DeviceTables::FindPhone(const QString &phone, int &index) const
{
    const int row = m_devicePhones.find(phone);
    if (row == 0)
        return false;
    index = row;
    return true;
}

QString DeviceTables::GetDevice(const QString &phone) const
{
    const int row = m_clientPhones.find(phone);
    return row == 0 ? QString() : m_clients.cell(kClientName, row);
}

bool DeviceTables::AcitvePhones() const
{
    // Starts at 1 to skip the header row.
    for (int row = 1; row < m_devices.rows(); ++row) {
        if (!m_devices.cell(kDevicePhone, row).isEmpty())
            return true;
    }
    return false;
}

QString DeviceTables::clientsPath() const
{
    return QDir(m_programDir).filePath(kClientsFileName.toString());
}

QString DeviceTables::devicesPath() const
{
    return QDir(m_workingDir).filePath(kDevicesFileName.toString());
}

void DeviceTables::SaveStatusTable()
{
    m_file.save();
}

void DeviceTables::markBattery(int row, const QString &value)
{
    // The cell is set before the mark, so the journal records the new value.
    m_devices.setCell(kDeviceBattery, row, value);
    m_file.mark(row);
}

bool DeviceTables::loadDevices()
{
    const QString path = devicesPath();
    if (!QFile::exists(path))
        return false;
    QByteArray digest;
    try {
        digest = m_file.read();
    } catch (const VarnelError &error) {
        // The damaged file is copied aside and the table restarted empty before the error is
        // rethrown, naming the file and its copy.
        const DamagedFile::Kept kept = DamagedFile::setAside(path, m_clock.now());
        resetDevices();
        throw VarnelError(DamagedFile::report(path, error.message(), kept));
    }
    // A file of fewer columns still gets its Status and Battery columns: a mark written to a
    // column the table lacks would be lost without a word.
    for (int col = m_devices.cols(); col < kDeviceBattery + 1; ++col) {
        // For example, a three-column file gains column 3 with the header "Състояние" and then
        // column 4 with "Батерия", one column at a time.
        m_devices.setCols(col + 1);
        m_devices.setCell(col, 0, kInitialHeaders[col].toString());
    }
    // The journal is opened only after the padding, so replayed marks land in an existing Battery
    // column.
    m_file.openJournal(digest);
    return true;
}
