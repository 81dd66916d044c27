/*
 * Defines one fixed report source and writes it out as the three table files a console reads.
 * source() is the only place the data lives. writeFiles() builds it anew, copies each list into a
 * Table with record i on row i + 1 and row 0 left unwritten, and saves each table with
 * GridTableFile, so the files on disk and source() hold the same rows.
 */
#pragma once

#include "common/Table.h"
#include "report/ReportSource.h"
#include "storage/GridTableFile.h"

#include <QDir>
#include <QString>

using namespace Qt::Literals::StringLiterals;

// A small site with a known history over the first quarter of 2026: two periodic tests, battery
// reports, a lost controller, entries in both languages, one entry before and one after the
// quarter, and names the tables no longer (or do not yet) hold.
namespace LogbookFixture {

// A name with markup tags, an ampersand and double quotes, used by device 3, one client and two
// log entries, so any output that escapes text meets all three.
inline const QString kMarkupName = u"<b>Bold</b> & Co, \"x\""_s;

inline ReportSource source()
{
    ReportSource source;
    // Device fields are number, name, phone, then the two values writeFiles saves as status and
    // battery; devices 1 and 4 share a name with different phones, device 3 holds "abc" as its
    // status and device 5 has no phone.
    source.devices = {
        {u"1"_s, u"Сграда А"_s, u"0888000001"_s, QString(), QString()},
        {u"2"_s, u"Сграда Б"_s, u"0888000002"_s, u"1774000000"_s, u"1773000000"_s},
        {u"3"_s, kMarkupName, u"0888000003"_s, u"abc"_s, u"0"_s},
        {u"4"_s, u"Сграда А"_s, u"0888000004"_s, QString(), QString()},
        {u"5"_s, u"Празен ред"_s, QString(), QString(), QString()},
    };
    // Clients repeat each device's name and phone, the shared name twice, and add one client that
    // no device row names.
    source.clients = {
        {u"Сграда А"_s, u"0888000001"_s},   {u"Сграда Б"_s, u"0888000002"_s},
        {kMarkupName, u"0888000003"_s},     {u"Сграда А"_s, u"0888000004"_s},
        {u"Нов клиент"_s, u"0888000009"_s},
    };
    // Log fields are date, device and text, with dates as day.month.year hours:minutes; rows with
    // an empty device name none, one date does not parse, and the quarter's edges are hit to the
    // minute at 31.12.2025 23:59, 01.01.2026 00:00, 31.03.2026 23:59 and 01.04.2026 00:00.
    source.log = {
        {u"31.12.2025 23:59"_s, QString(), u"Периодичен тест стартиран"_s},
        {u"31.12.2025 23:59"_s, u"Сграда А"_s, u"Неизправно устройство"_s},
        {u"01.01.2026 00:00"_s, u"Сграда Б"_s, u"Устройството в изправност"_s},
        {u"01.01.2026 00:05"_s, QString(), u"Периодичен тест завършен"_s},
        {u"10.01.2026 09:00"_s, QString(), u"Periodic test start"_s},
        {u"10.01.2026 09:01"_s, u"Сграда А"_s, u"Device trouble restore"_s},
        {u"10.01.2026 09:02"_s, u"Сграда Б"_s, u"Device trouble"_s},
        {u"10.01.2026 09:03"_s, kMarkupName, u"Устройството в изправност"_s},
        {u"10.01.2026 09:04"_s, QString(), u"Periodic test end"_s},
        {u"15.02.2026 08:00"_s, u"Сграда Б"_s, u"Low battery"_s},
        {u"16.02.2026 08:00"_s, u"Сграда Б"_s, u"Възстановяване на  батерийно захранване"_s},
        {u"20.02.2026 10:00"_s, QString(), u"GSM модул разкачен"_s},
        {u"20.02.2026 10:30"_s, QString(), u"GSM connected"_s},
        {u"01.03.2026 09:00"_s, QString(), u"Периодичен тест стартиран"_s},
        {u"01.03.2026 09:01"_s, u"Сграда А"_s, u"Устройството в изправност"_s},
        {u"01.03.2026 09:02"_s, u"Сграда Б"_s, u"Неизправно устройство"_s},
        {u"01.03.2026 09:03"_s, kMarkupName, u"Устройството в изправност"_s},
        {u"01.03.2026 09:04"_s, u"Стара лампа"_s, u"Устройството в изправност"_s},
        {u"01.03.2026 09:05"_s, QString(), u"Периодичен тест завършен"_s},
        {u"05.03.2026 12:00"_s, u"Сграда В"_s, u"Устройството регистрирано успешно"_s},
        {u"06.03.2026 12:00"_s, u"Сграда А"_s, u"Ниско батерийно захранване"_s},
        {u"not a date"_s, u"Сграда А"_s, u"Low battery"_s},
        {u"07.03.2026 12:00"_s, u"Сграда А"_s, u"Нещо друго"_s},
        {u"31.03.2026 23:59"_s, u"Сграда А"_s, u"Low battery"_s},
        {u"01.04.2026 00:00"_s, u"Сграда Б"_s, u"Low battery"_s},
    };
    return source;
}

// Saves the fixture as a console keeps it: "Log.dbt" and "clients.dbt" in the program folder,
// "Devices.bin" in the working folder.
inline void writeFiles(const QString &programDir, const QString &workingDir)
{
    const ReportSource fixture = source();
    Table log(3);
    // One row more than there are records, since row 0 is skipped: the 25 log records give 26
    // rows.
    log.setRows(int(fixture.log.size()) + 1);
    for (int i = 0; i < fixture.log.size(); ++i) {
        log.setCell(0, i + 1, fixture.log[i].date);
        log.setCell(1, i + 1, fixture.log[i].device);
        log.setCell(2, i + 1, fixture.log[i].text);
    }
    Table devices(5);
    devices.setRows(int(fixture.devices.size()) + 1);
    for (int i = 0; i < fixture.devices.size(); ++i) {
        const ReportSource::DeviceRow &d = fixture.devices[i];
        // This array fixes the column order, number through battery in columns 0 to 4.
        const QString cells[] = {d.number, d.name, d.phone, d.status, d.battery};
        for (int col = 0; col < 5; ++col)
            devices.setCell(col, i + 1, cells[col]);
    }
    Table clients(3);
    clients.setRows(int(fixture.clients.size()) + 1);
    for (int i = 0; i < fixture.clients.size(); ++i) {
        // Column 0 holds the client's position counted from 1, written as a number, so the fifth
        // client gets 5 on row 5.
        clients.setInt(0, i + 1, i + 1);
        clients.setCell(1, i + 1, fixture.clients[i].name);
        clients.setCell(2, i + 1, fixture.clients[i].phone);
    }
    GridTableFile::save(log, QDir(programDir).filePath(u"Log.dbt"_s));
    GridTableFile::save(clients, QDir(programDir).filePath(u"clients.dbt"_s));
    GridTableFile::save(devices, QDir(workingDir).filePath(u"Devices.bin"_s));
}

} // namespace LogbookFixture
