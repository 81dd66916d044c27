/*
 * Tests DeviceTables, which holds a Device table (number, name, phone, status, battery) and a
 * Client table, using a SupervisionFixture that supplies a clock, a program directory and a
 * working directory. Lookups are checked against tables filled through setDevices or setCell, and
 * loading and saving are checked by writing files with GridTableFile and reading them back.
 * Devices.bin is read from and written to the working directory, and clients.dbt is read from the
 * program directory. Battery marks go to a journal beside Devices.bin, and flush rewrites the file
 * only when due. A second DeviceTables built on the same directories plays the next start, and it
 * must see every mark.
 */
#include "support/SupervisionFixture.h"

#include "common/VarnelError.h"
#include "storage/EventJournal.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceTableFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// A slot with a _data twin runs once for each row that twin adds, and QFETCH reads that row's
// values.
class TestDeviceTables : public QObject
{
    Q_OBJECT

private slots:
    void newDeviceTableHasInitialHeaders();
    void findPhone_data();
    void findPhone();
    void getDevice();
    void acitvePhones();
    void saveStatusTableWritesWorkingDirOnly();
    void loadsOnlyWhenFilesExist();
    void narrowFileGetsStatusAndBatteryColumns_data();
    void narrowFileGetsStatusAndBatteryColumns();
    void clientsTakeThreeColumnsAfterLoad();
    void damagedFileIsSetAside_data();
    void damagedFileIsSetAside();
    void marksComeBackFromTheJournal();
    void flushRewritesTheFileOnlyWhenDue_data();
    void flushRewritesTheFileOnlyWhenDue();
    void journalOfAnotherFile_data();
    void journalOfAnotherFile();
};

void TestDeviceTables::newDeviceTableHasInitialHeaders()
{
    SupervisionFixture f;
    const Table &devices = f.tables.devices();
    QCOMPARE(devices.cols(), 5);
    // A fresh table holds the header row and one empty data row, so rows() is already 2 before any
    // device is added.
    QCOMPARE(devices.rows(), 2);
    QStringList headers;
    // cell takes the column first and the row second, and row 0 is the header.
    for (int col = 0; col < 5; ++col)
        headers << devices.cell(col, 0);
    QCOMPARE(headers,
             QStringList({u"Ном."_s, u"Име"_s, u"Телефон"_s, u"Състояние"_s, u"Батерия"_s}));
}

void TestDeviceTables::findPhone_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("index");

    QTest::newRow("first row") << "0888111111" << true << 1;
    // Rows 2 and 3 share this phone and row 2 is returned, so the search runs downward and stops
    // at the first match.
    QTest::newRow("duplicate phone: upper row wins") << "0888222222" << true << 2;
    // Row 4 has an empty phone, and the match is still found at row 5, so an empty phone neither
    // ends the search nor shifts the indexes.
    QTest::newRow("row after an empty phone") << "0888333333" << true << 5;
    // Matching compares the whole string as it stands, so another prefix form of a stored number
    // misses, and so does a leading part of one.
    QTest::newRow("international form") << "+359888111111" << false << -1;
    QTest::newRow("part of a phone") << "0888" << false << -1;
    QTest::newRow("unknown") << "0888999999" << false << -1;
}

void TestDeviceTables::findPhone()
{
    QFETCH(QString, phone);
    QFETCH(bool, found);
    QFETCH(int, index);

    SupervisionFixture f;
    // Each entry gives name, phone, status and battery, filling data rows 1 to 5 in order.
    f.setDevices({{u"A"_s, u"0888111111"_s, {}, {}},
                  {u"B"_s, u"0888222222"_s, {}, {}},
                  {u"C"_s, u"0888222222"_s, {}, {}},
                  {u"D"_s, QString(), {}, {}},
                  {u"E"_s, u"0888333333"_s, {}, {}}});
    int at = -1;
    QCOMPARE(f.tables.FindPhone(phone, at), found);
    // On a miss, at must read -1 afterwards, as it does on entry.
    QCOMPARE(at, index);
}

void TestDeviceTables::getDevice()
{
    SupervisionFixture f;
    Table &clients = f.tables.clients();
    // Three rows give the header plus two client rows, with the name in column 1 and the phone in
    // column 2.
    clients.setRows(3);
    clients.setCell(1, 1, u"Иван"_s);
    clients.setCell(2, 1, u"0888111111"_s);
    clients.setCell(1, 2, u"Мария"_s);
    clients.setCell(2, 2, u"0888222222"_s);

    // GetDevice returns column 1 of the client row whose column 2 matches, or an empty string when
    // none does.
    QCOMPARE(f.tables.GetDevice(u"0888222222"_s), u"Мария"_s);
    QCOMPARE(f.tables.GetDevice(u"0888333333"_s), QString());
    // The lookup is on the Client table, not the Device table.
    f.setDevices({{u"Other"_s, u"0888333333"_s, {}, {}}});
    QCOMPARE(f.tables.GetDevice(u"0888333333"_s), QString());
}

void TestDeviceTables::acitvePhones()
{
    SupervisionFixture f;
    // With only the initial empty row, there are no active phones and no phone can be found.
    QVERIFY(!f.tables.AcitvePhones());
    int at = -1;
    QVERIFY(!f.tables.FindPhone(u"0888111111"_s, at));

    f.setDevices({{u"A"_s, QString(), {}, {}}, {u"B"_s, QString(), {}, {}}});
    // Rows whose phone is empty do not count, and giving one row a phone flips the answer.
    QVERIFY(!f.tables.AcitvePhones());
    f.tables.devices().setCell(DeviceTables::kDevicePhone, 2, u"0888111111"_s);
    QVERIFY(f.tables.AcitvePhones());
}

void TestDeviceTables::saveStatusTableWritesWorkingDirOnly()
{
    SupervisionFixture f;
    f.setDevices({{u"A"_s, u"0888111111"_s, u"1710000000"_s, {}},
                  {u"B"_s, u"0888222222"_s, {}, u"1710200000"_s}});
    f.tables.SaveStatusTable();
    // The save may still be pending when SaveStatusTable returns, so the test waits before it
    // reads the file.
    f.tables.waitForSaves();

    QVERIFY(!QFile::exists(f.programDir.filePath(u"Devices.bin"_s)));
    // The table starts with one column, and load must take the width from the file, as the
    // five-column check shows.
    Table read(1);
    GridTableFile::load(read, f.workingDir.filePath(u"Devices.bin"_s));
    QCOMPARE(read.cols(), 5);
    // dataRows compares the rows below the header, so the file must match the table in memory row
    // for row.
    QCOMPARE(SupervisionFixture::dataRows(read), SupervisionFixture::dataRows(f.tables.devices()));
    QCOMPARE(read.cell(3, 0), u"Състояние"_s);
}

void TestDeviceTables::loadsOnlyWhenFilesExist()
{
    SupervisionFixture f;
    // A Devices.bin beside the program is not the working directory's.
    Table elsewhere(5);
    elsewhere.setCell(1, 1, u"Elsewhere"_s);
    GridTableFile::save(elsewhere, f.programDir.filePath(u"Devices.bin"_s));

    f.tables.loadClients();
    f.tables.loadDevices();
    // Neither file exists in the working directory yet, so the table keeps its initial empty row.
    QCOMPARE(f.tables.devices().cell(1, 1), QString());
    QCOMPARE(f.tables.devices().rows(), 2);

    Table saved(5);
    saved.setRows(3);
    saved.setCell(1, 2, u"Saved"_s);
    GridTableFile::save(saved, f.workingDir.filePath(u"Devices.bin"_s));
    // Once Devices.bin exists in the working directory, loading replaces the table with the file's
    // three rows.
    f.tables.loadDevices();
    QCOMPARE(f.tables.devices().rows(), 3);
    QCOMPARE(f.tables.devices().cell(1, 2), u"Saved"_s);
}

void TestDeviceTables::narrowFileGetsStatusAndBatteryColumns_data()
{
    QTest::addColumn<int>("cols");
    QTest::newRow("three columns") << 3;
    QTest::newRow("four columns") << 4;
}

void TestDeviceTables::narrowFileGetsStatusAndBatteryColumns()
{
    QFETCH(int, cols);
    SupervisionFixture f;
    // A three- or four-column file lacks the status column, the battery column, or both.
    Table narrow(cols);
    narrow.setCell(DeviceTables::kDevicePhone, 1, u"0888111111"_s);
    GridTableFile::save(narrow, f.workingDir.filePath(u"Devices.bin"_s));

    f.tables.loadDevices();
    // Loading widens the table to five columns and fills in the missing headers.
    QCOMPARE(f.tables.devices().cols(), 5);
    QCOMPARE(f.tables.devices().cell(DeviceTables::kDeviceBattery, 0), u"Батерия"_s);
    f.tables.devices().setCell(DeviceTables::kDeviceBattery, 1, u"1710237600"_s);
    // The battery value must survive a save and a fresh load in the added column, while the phone
    // stays in its own.
    f.tables.SaveStatusTable();
    f.tables.loadDevices();
    QCOMPARE(f.tables.devices().cell(DeviceTables::kDeviceBattery, 1), u"1710237600"_s);
    QCOMPARE(f.tables.devices().cell(DeviceTables::kDevicePhone, 1), u"0888111111"_s);
}

void TestDeviceTables::clientsTakeThreeColumnsAfterLoad()
{
    SupervisionFixture f;
    Table saved(5);
    saved.setCell(1, 1, u"Иван"_s);
    saved.setCell(2, 1, u"0888111111"_s);
    saved.setCell(3, 1, u"extra"_s);
    GridTableFile::save(saved, f.programDir.filePath(u"clients.dbt"_s));

    f.tables.loadClients();
    // The clients table is cut to three columns on load, whatever the file's width, and the name
    // and phone survive.
    QCOMPARE(f.tables.clients().cols(), 3);
    QCOMPARE(f.tables.GetDevice(u"0888111111"_s), u"Иван"_s);
}

void TestDeviceTables::damagedFileIsSetAside_data()
{
    QTest::addColumn<bool>("devicesFile");
    QTest::newRow("Devices.bin") << true;
    QTest::newRow("clients.dbt") << false;
}

void TestDeviceTables::damagedFileIsSetAside()
{
    QFETCH(bool, devicesFile);

    SupervisionFixture f;
    const QString path = devicesFile ? f.workingDir.filePath(u"Devices.bin"_s)
                                     : f.programDir.filePath(u"clients.dbt"_s);
    Table saved(5);
    // The table has four rows with a phone in row 3, and cutting 6 bytes off the end lands inside
    // the cells.
    saved.setRows(4);
    saved.setCell(2, 3, u"0888111111"_s);
    GridTableFile::save(saved, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // Cut inside the cells: the rows read before the cut must not survive as the table.
    const QByteArray cut = whole.left(whole.size() - 6);
    QVERIFY(file.resize(cut.size()));
    file.close();

    // The error surfaces to the caller only after the file has been copied aside and the table
    // reset.
    QVERIFY_THROWS_EXCEPTION(VarnelError,
                             devicesFile ? f.tables.loadDevices() : f.tables.loadClients());

    // The cut bytes are kept unchanged beside the original under the .damaged- name.
    QFile copy(path + u".damaged-20240312_100000"_s);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), cut);
    const Table &table = devicesFile ? f.tables.devices() : f.tables.clients();
    // The table falls back to the header and one empty row: five columns for devices, three for
    // clients. Nothing read before the cut remains.
    QCOMPARE(table.rows(), 2);
    QCOMPARE(table.cols(), devicesFile ? 5 : 3);
    QCOMPARE(table.cell(2, 1), QString());
    QCOMPARE(table.cell(2, 3), QString());
    if (devicesFile)
        QCOMPARE(table.cell(3, 0), u"Състояние"_s);
}

namespace {

// A missing file reads as empty, so comparing it to empty content cannot tell the two apart.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fixture whose "Devices.bin" holds three devices, loaded as at start-up.
void loadThreeDevices(SupervisionFixture &f)
{
    f.setDevices({{u"A"_s, u"0888000001"_s, {}, {}},
                  {u"B"_s, u"0888000002"_s, {}, u"1710000000"_s},
                  {u"C"_s, u"0888000003"_s, {}, {}}});
    // Saving, waiting and then loading leaves Devices.bin on disk as the base that later marks are
    // journaled against.
    f.tables.SaveStatusTable();
    f.tables.waitForSaves();
    QVERIFY(f.tables.loadDevices());
}

} // namespace

void TestDeviceTables::marksComeBackFromTheJournal()
{
    SupervisionFixture f;
    loadThreeDevices(f);
    const QString path = f.workingDir.filePath(u"Devices.bin"_s);
    const QByteArray file = contentOf(path);
    // markBattery takes a row and a value. An empty value clears that row's battery.
    f.tables.markBattery(1, u"1710237600"_s);
    f.tables.markBattery(2, QString());
    // Device C has moved to another row since its mark was made: found by its phone.
    f.tables.markBattery(3, u"1710237700"_s);
    f.tables.waitForSaves();
    // The marks are only in the journal, so the file's bytes are still those read before.
    QCOMPARE(contentOf(path), file); // no rewrite before the flush

    Table &moved = f.tables.devices();
    // Device C is copied to row 4, and row 3 loses its phone and battery, so only C's phone can
    // lead its mark to the right row.
    moved.setRows(5);
    for (int col = 0; col < 5; ++col)
        moved.setCell(col, 4, moved.cell(col, 3));
    moved.setCell(DeviceTables::kDeviceBattery, 4, QString());
    moved.setCell(DeviceTables::kDevicePhone, 3, QString());
    moved.setCell(DeviceTables::kDeviceBattery, 3, QString());
    // Written as the file the journal follows, the way a killed console left it.
    GridTableFile::save(moved, path);
    // The marks are read back and written into a fresh journal whose base is the digest of the
    // moved file, so the journal follows that file.
    const EventJournal::Contents kept = EventJournal(f.tables.devicesJournalPath()).read();
    {
        EventJournal rebased(f.tables.devicesJournalPath());
        rebased.reset(EventJournal::digestOf(contentOf(path)));
        for (const QStringList &mark : kept.entries)
            rebased.append(mark);
    }

    OperatorChannel reports;
    QSignalSpy reported(&reports, &OperatorChannel::reported);
    // A new DeviceTables on the same directories plays the next start.
    DeviceTables again(f.clock, f.programDir.path(), f.workingDir.path(), reports);
    QVERIFY(again.loadDevices());
    // Row 1 gets its mark and row 2 its clearing, the blanked row 3 stays empty, and C's mark
    // lands in row 4 where its phone now is, without any report.
    QCOMPARE(again.devices().cell(DeviceTables::kDeviceBattery, 1), u"1710237600"_s);
    QCOMPARE(again.devices().cell(DeviceTables::kDeviceBattery, 2), QString());
    QCOMPARE(again.devices().cell(DeviceTables::kDeviceBattery, 3), QString());
    QCOMPARE(again.devices().cell(DeviceTables::kDeviceBattery, 4), u"1710237700"_s);
    QCOMPARE(reported.count(), 0);
}

void TestDeviceTables::flushRewritesTheFileOnlyWhenDue_data()
{
    QTest::addColumn<int>("marks"); // 0: enough to pass the journal's bound
    QTest::addColumn<qint64>("secondsLater");
    QTest::addColumn<bool>("rewritten");
    // Two marks a minute after the file stay in the journal. Passing kRewriteBytes, or waiting
    // kRewriteSeconds, makes flush rewrite the file.
    QTest::newRow("isolated marks: the journal only") << 2 << qint64(60) << false;
    QTest::newRow("journal past its bound") << 0 << qint64(60) << true;
    QTest::newRow("an hour after the file") << 2 << DeviceTableFile::kRewriteSeconds << true;
}

void TestDeviceTables::flushRewritesTheFileOnlyWhenDue()
{
    QFETCH(int, marks);
    QFETCH(qint64, secondsLater);
    QFETCH(bool, rewritten);
    SupervisionFixture f;
    loadThreeDevices(f);
    const QString path = f.workingDir.filePath(u"Devices.bin"_s);
    const QByteArray file = contentOf(path);
    // A journal record holds phone, battery value and row, and records of this shape all have the
    // same size.
    const qint64 recordBytes =
        EventJournal::recordOf({u"0888000003"_s, u"1710237600"_s, u"3"_s}).size();
    // Count is the fewest records whose total passes the bound. For example, with a 1000-byte
    // bound and 60-byte records, 1000 / 60 + 1 gives 17 records, which is 1020 bytes.
    const int count = marks > 0 ? marks : int(DeviceTableFile::kRewriteBytes / recordBytes) + 1;
    // The clock is set after the load, so secondsLater is measured from when the file was written.
    f.clock.set(SupervisionFixture::kNow + secondsLater);
    for (int i = 0; i < count; ++i)
        f.tables.markBattery(1 + i % 3, QString::number(1710237600 + i));
    f.tables.flush();
    f.tables.waitForSaves();

    const EventJournal::Contents journal = EventJournal(f.tables.devicesJournalPath()).read();
    if (rewritten) {
        // The whole table, byte for byte as a direct save writes it, and the journal emptied.
        const QByteArray expected = GridTableFile::toBytes(f.tables.devices());
        QCOMPARE(contentOf(path), expected);
        QCOMPARE(journal.entries.size(), 0);
        // After a rewrite the journal's base is the digest of the new bytes. Otherwise it still
        // names the file as it was loaded.
        QCOMPARE(journal.base, EventJournal::digestOf(expected));
    } else {
        QCOMPARE(contentOf(path), file);
        QCOMPARE(journal.entries.size(), count);
        QCOMPARE(journal.base, EventJournal::digestOf(file));
    }
    // Either way the next start finds every mark.
    OperatorChannel reports;
    DeviceTables again(f.clock, f.programDir.path(), f.workingDir.path(), reports);
    QVERIFY(again.loadDevices());
    // Each row's battery at the next start must equal the value in memory after the flush, on both
    // paths.
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(again.devices().cell(DeviceTables::kDeviceBattery, row),
                 f.tables.devices().cell(DeviceTables::kDeviceBattery, row));
}

void TestDeviceTables::journalOfAnotherFile_data()
{
    QTest::addColumn<QString>("markedBattery");
    QTest::addColumn<bool>("keptAside");
    // A console killed after writing the file and before emptying the journal.
    QTest::newRow("marks the file holds") << u"1710000000"_s << false;
    QTest::newRow("marks the file lacks") << u"1710237600"_s << true;
}

void TestDeviceTables::journalOfAnotherFile()
{
    QFETCH(QString, markedBattery);
    QFETCH(bool, keptAside);
    SupervisionFixture f;
    loadThreeDevices(f);
    {
        EventJournal other(f.tables.devicesJournalPath());
        // The base is the digest of bytes that are not the file on disk, so this journal does not
        // follow it.
        other.reset(EventJournal::digestOf("another Devices.bin"));
        // The journal holds one mark for B's phone at row 2.
        other.append({u"0888000002"_s, markedBattery, u"2"_s});
    }

    OperatorChannel reports;
    QSignalSpy reported(&reports, &OperatorChannel::reported);
    DeviceTables again(f.clock, f.programDir.path(), f.workingDir.path(), reports);
    QVERIFY(again.loadDevices());
    // Marks of a journal that does not follow the file are never applied to it.
    QCOMPARE(again.devices().cell(DeviceTables::kDeviceBattery, 2), u"1710000000"_s);
    // When a copy is kept, the single report names that copy's file.
    QCOMPARE(reported.count(), keptAside ? 1 : 0);
    const QStringList copies =
        QDir(f.workingDir.path()).entryList({u"Devices.jnl.damaged-*"_s}, QDir::Files);
    QCOMPARE(copies.size(), keptAside ? 1 : 0);
    if (keptAside)
        QVERIFY(reported.first().first().toString().contains(copies.first()));
    // Either way the journal is left empty after the load.
    QCOMPARE(EventJournal(again.devicesJournalPath()).read().entries.size(), 0);
}

// Runs every slot without creating a GUI application object.
QTEST_GUILESS_MAIN(TestDeviceTables)
#include "tst_devicetables.moc"
