#include "registration/ClientTables.h"

#include "common/Table.h"
#include "i18n/MessageCatalogue.h"
#include "supervision/ClientsFile.h"
#include "supervision/DeviceTableSaver.h"

#include <QHash>
#include <QSet>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNumberCol = 0;
constexpr int kNameCol = 1;
constexpr int kPhoneCol = 2;
constexpr int kStatusCol = 3;
constexpr int kBatteryCol = 4;

// Rows appended to a table may bring back cells of rows cut off earlier: write every column.
void writeDeviceRow(Table &devices, int row, const QString &name, const QString &phone)
{
    devices.setInt(kNumberCol, row, row);
    devices.setCell(kNameCol, row, name);
    devices.setCell(kPhoneCol, row, phone);
}

struct Marks
{
    QString status;
    QString battery;
};
using DeviceMarks = QHash<QString, Marks>;

// Status and Battery belong to the device, that is to its phone: a rebuild from a reordered or
// different client list must not hand one lamp's marks to another.
DeviceMarks marksByPhone(const Table &devices)
{
    DeviceMarks marks;
    marks.reserve(devices.rows());
    for (int row = 1; row < devices.rows(); ++row) {
        const QString phone = devices.cell(kPhoneCol, row);
        if (phone.isEmpty() || marks.contains(phone))
            continue;
        const Marks kept{devices.cell(kStatusCol, row), devices.cell(kBatteryCol, row)};
        if (!kept.status.isEmpty() || !kept.battery.isEmpty())
            marks.insert(phone, kept);
    }
    return marks;
}

void writeMarks(Table &devices, int row, const Marks &marks)
{
    devices.setCell(kStatusCol, row, marks.status);
    devices.setCell(kBatteryCol, row, marks.battery);
}

void clearDeviceRow(Table &devices, int row)
{
    devices.setInt(kNumberCol, row, row);
    for (int col = kNameCol; col <= kBatteryCol; ++col)
        devices.setCell(col, row, QString());
}

} // namespace

ClientTables::ClientTables(Table &clients, Table &devices, Table &problems,
                           const MessageCatalogue &messages, DeviceTableSaver &saver,
                           ClientsFile &clientsFile)
    : m_clients(clients)
    , m_devices(devices)
    , m_problems(problems)
    , m_messages(messages)
    , m_saver(saver)
    , m_file(clientsFile)
{
    // The headers exist from the start, so the client window's translation list captures them
    // as its built-in texts instead of blanks that a switch back to Bulgarian would restore.
    SetClientHeaders();
}

void ClientTables::SetClientHeaders()
{
    m_clients.setCols(kClientCols);
    m_clients.setCell(kNumberCol, 0, m_messages.text(u"lblstrNom"));
    m_clients.setCell(kNameCol, 0, m_messages.text(u"lblstrName"));
    m_clients.setCell(kPhoneCol, 0, m_messages.text(u"lblstrPhone1"));
    m_clients.setColWidth(kNameCol, kNameWidth);
    m_clients.setColWidth(kPhoneCol, kPhoneWidth);
}

void ClientTables::AddToDevices()
{
    const DeviceMarks marks = marksByPhone(m_devices);
    m_devices.beginRebuild();
    m_devices.setRows(2);
    clearDeviceRow(m_devices, 1);

    // Until the first device row is written, the blank row 1 counts as written, so a first
    // client without a phone gets no row; a phone written before gets no second row.
    QSet<QString> written;
    written.reserve(m_clients.rows());
    int rows = 0;
    for (int client = 1; client < m_clients.rows(); ++client) {
        const QString phone = m_clients.cell(kPhoneCol, client);
        if ((rows == 0 && phone.isEmpty()) || written.contains(phone))
            continue;
        written.insert(phone);
        ++rows;
        m_devices.setRows(rows + 1);
        writeDeviceRow(m_devices, rows, m_clients.cell(kNameCol, client), phone);
        writeMarks(m_devices, rows, marks.value(phone));
    }
    m_devices.endRebuild();
    m_saver.SaveStatusTable();
}

void ClientTables::LoadClient()
{
    const DeviceMarks marks = marksByPhone(m_devices);
    m_devices.beginRebuild();
    m_devices.setRows(2);
    m_devices.setCols(kDeviceCols);
    m_devices.setCell(kNumberCol, 0, m_messages.text(u"lblstrNom"));
    m_devices.setCell(kNameCol, 0, m_messages.text(u"lblstrName"));
    m_devices.setCell(kPhoneCol, 0, m_messages.text(u"lblstrPhone1"));
    m_devices.setCell(kStatusCol, 0, m_messages.text(u"lblstrStatus"));
    m_devices.setCell(kBatteryCol, 0, m_messages.text(u"lblstrBattery"));

    int written = 0;
    for (int client = 1; client < m_clients.rows(); ++client) {
        CellAttributes number = m_clients.attributes(kNumberCol, client).value_or(CellAttributes());
        number.fontName = u"Tahoma"_s;
        number.fontSize = 12;
        number.alignment = u"taRightJustify"_s;
        m_clients.setAttributes(kNumberCol, client, number);
        m_clients.setInt(kNumberCol, client, client);

        const QString phone = m_clients.cell(kPhoneCol, client);
        if (phone.isEmpty())
            continue;
        ++written;
        m_devices.setRows(written + 1);
        writeDeviceRow(m_devices, written, m_clients.cell(kNameCol, client), phone);
        writeMarks(m_devices, written, marks.value(phone));
    }
    // Without a single phone, row 1 would still name a device that is no longer a client.
    if (written == 0)
        clearDeviceRow(m_devices, 1);
    m_devices.endRebuild();
    m_saver.SaveStatusTable();
}

void ClientTables::SaveClients()
{
    // A blank header is never written: the file's readers take row 0 as the headers.
    const QStringView holders[kClientCols] = {u"lblstrNom", u"lblstrName", u"lblstrPhone1"};
    for (int col = 0; col < kClientCols; ++col) {
        if (m_clients.cell(col, 0).trimmed().isEmpty())
            m_clients.setCell(col, 0, m_messages.text(holders[col]));
    }
    m_file.save();
}

void ClientTables::waitForSaves()
{
    m_file.waitForWrites();
}

bool ClientTables::hasClientPhone(const QString &phone) const
{
    for (int row = 1; row < m_clients.rows(); ++row) {
        if (m_clients.cell(kPhoneCol, row) == phone)
            return true;
    }
    return false;
}

void ClientTables::addClient(const QString &name, const QString &phone)
{
    int row = 1;
    if (m_clients.rows() != 2 || !m_clients.cell(kPhoneCol, 1).isEmpty()) {
        row = m_clients.rows();
        m_clients.setRows(row + 1);
    }
    m_clients.setInt(kNumberCol, row, row);
    m_clients.setCell(kNameCol, row, name);
    m_clients.setCell(kPhoneCol, row, phone);
}

ClientTables::Client ClientTables::currentClient() const
{
    const int row = m_clients.currentRow();
    if (row < 1 || row >= m_clients.rows())
        return {};
    return {m_clients.cell(kNameCol, row), m_clients.cell(kPhoneCol, row)};
}

void ClientTables::removeCurrentClient()
{
    if (m_clients.rows() == 2) {
        for (int col = kNameCol; col < m_clients.cols(); ++col)
            m_clients.setCell(col, 1, QString());
        for (int col = 1; col <= 3; ++col)
            m_problems.setCell(col, 1, QString());
    } else {
        m_clients.RemoveRows(m_clients.currentRow(), 1);
    }
    renumberClients();
    AddToDevices();
}

void ClientTables::renumberClients()
{
    for (int row = 1; row < m_clients.rows(); ++row)
        m_clients.setInt(kNumberCol, row, row);
}
