/*
 * Checks the communication and battery problem lists that are rebuilt from the Device table, using
 * the supervision fixture. The communication list follows the Status column and the battery list
 * follows the Battery column; each list numbers its rows, formats the stored Unix time and reports
 * a status text through a signal. The cases cover rebuilding over stale rows, looking up a phone,
 * the texts taken from the message table, deleting a battery problem and saving the table. The
 * last case checks that updating the battery list one mark at a time ends up the same as a full
 * rebuild.
 */
#include "support/SupervisionFixture.h"

#include "storage/GridTableFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 2024-03-12 08:30:00 and 2024-03-11 22:05:00 as Unix time.
const QString kMorning = u"1710232200"_s;
// Both values are Unix seconds, and the expected rows show them as local "dd.MM.yyyy hh:mm" text.
const QString kEvening = u"1710194700"_s;

} // namespace

class TestProblems : public QObject
{
    Q_OBJECT

private slots:
    void commProblemsFollowStatusColumn_data();
    void commProblemsFollowStatusColumn();
    void commProblemsClearedWhenDevicePasses();
    void prepareEmptiesListOnlyWithoutDevices();
    void isPhoneInTroubles();
    void battProblemsFollowBatteryColumn_data();
    void battProblemsFollowBatteryColumn();
    void battMarksMatchRebuild_data();
    void battMarksMatchRebuild();
    void statusTextsFollowLanguage();
    void deleteBatteryProblem_data();
    void deleteBatteryProblem();
};

void TestProblems::commProblemsFollowStatusColumn_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("label");

    // Status texts expected with and without communication problems; they are the defaults used
    // when the message table has no replacement.
    const QString yes = u"Статус комуникация - устройства с проблеми"_s;
    const QString no = u"Статус комуникация - няма проблеми"_s;
    // With no problems the only row is empty but for the number CheckProblems gives it.
    QTest::newRow("no status at all") << QStringList(12) << QStringList({u"1|||"_s}) << 0 << no;
    // Only a positive number of seconds marks a problem; zero, a negative value and text, even a
    // date written as text, are ignored.
    QTest::newRow("zero, negative and text are no problem")
        << QStringList({u"0"_s, u"-5"_s, u"abc"_s, u"12.03.2024 10:00"_s})
        << QStringList({u"1|||"_s}) << 0 << no;

    // Indices 1, 6 and 8 are device rows 2, 7 and 9, since device rows start at 1.
    QStringList rows2and7and9(12);
    rows2and7and9[1] = kMorning;
    rows2and7and9[6] = kEvening;
    rows2and7and9[8] = kMorning;
    QTest::newRow("rows 2, 7 and 9 of 12") << rows2and7and9
                                           << QStringList({u"1|Dev2|0888000002|12.03.2024 08:30"_s,
                                                           u"2|Dev7|0888000007|11.03.2024 22:05"_s,
                                                           u"3|Dev9|0888000009|12.03.2024 08:30"_s})
                                           << 3 << yes;
}

void TestProblems::commProblemsFollowStatusColumn()
{
    QFETCH(QStringList, statuses);
    QFETCH(QStringList, expected);
    QFETCH(int, count);
    QFETCH(QString, label);

    SupervisionFixture f;
    Table &devices = f.tables.devices();
    devices.setRows(statuses.size() + 1);
    for (int i = 0; i < statuses.size(); ++i) {
        const int row = i + 1;
        devices.setCell(DeviceTables::kDeviceName, row, u"Dev%1"_s.arg(row));
        // The row number is padded to two digits, so row 7 becomes 0888000007.
        devices.setCell(DeviceTables::kDevicePhone, row,
                        u"08880000%1"_s.arg(row, 2, 10, QLatin1Char('0')));
        devices.setCell(DeviceTables::kDeviceStatus, row, statuses[i]);
    }
    // A rebuild must not keep rows of an earlier, longer list.
    f.problems.table().setRows(20);
    f.problems.table().setCell(1, 15, u"stale"_s);

    QSignalSpy status(&f.problems, &CommProblems::statusChanged);
    f.problems.AddDeviceToProblems();
    f.problems.CheckProblems();

    QCOMPARE(SupervisionFixture::dataRows(f.problems.table()), expected);
    QCOMPARE(f.problems.TroubleDevices(), count);
    QCOMPARE(f.problems.statusText(), label);
    // AddDeviceToProblems and CheckProblems are both called, yet the status signal fires only
    // once.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toString(), label);
}

void TestProblems::commProblemsClearedWhenDevicePasses()
{
    SupervisionFixture f;
    f.setDevices(
        {{u"A"_s, u"0888111111"_s, kMorning, {}}, {u"B"_s, u"0888222222"_s, kEvening, {}}});
    f.problems.AddDeviceToProblems();
    QCOMPARE(f.problems.TroubleDevices(), 2);

    // Clearing A's status, as a pass does, takes A out of the list on the next rebuild, and B
    // moves up to number 1.
    f.tables.devices().setCell(DeviceTables::kDeviceStatus, 1, QString());
    f.problems.AddDeviceToProblems();
    QCOMPARE(SupervisionFixture::dataRows(f.problems.table()),
             QStringList({u"1|B|0888222222|11.03.2024 22:05"_s}));
}

void TestProblems::prepareEmptiesListOnlyWithoutDevices()
{
    SupervisionFixture f;
    Table &list = f.problems.table();
    list.setCell(1, 1, u"left over"_s);

    f.setDevices({{u"A"_s, u"0888111111"_s, kMorning, {}}});
    // Left alone while any device has a phone, so the old cell stays.
    f.problems.prepare();
    QCOMPARE(list.cell(1, 1), u"left over"_s);

    f.tables.devices().setRows(2);
    // With the only device row stripped of its phone, prepare resets the list to four columns, a
    // header and one empty row, and the count drops to 0.
    f.tables.devices().setCell(DeviceTables::kDevicePhone, 1, QString());
    f.problems.prepare();
    QCOMPARE(list.cols(), 4);
    QCOMPARE(list.rows(), 2);
    QCOMPARE(list.cell(1, 1), QString());
    QCOMPARE(f.problems.TroubleDevices(), 0);
}

void TestProblems::isPhoneInTroubles()
{
    SupervisionFixture f;
    f.setDevices({{u"A"_s, u"0888111111"_s, {}, {}},
                  {u"B"_s, u"0888222222"_s, kMorning, {}},
                  {u"C"_s, u"0888333333"_s, kEvening, {}}});
    f.problems.AddDeviceToProblems();

    // Starts at -1 so that both the found and the not-found case are seen to overwrite it.
    int num = -1;
    QVERIFY(f.problems.IsPhoneInTroubles(u"0888333333"_s, num));
    // C is the second problem in table order, so its number is 2; A has no status and gives 0.
    QCOMPARE(num, 2);
    QVERIFY(!f.problems.IsPhoneInTroubles(u"0888111111"_s, num));
    QCOMPARE(num, 0);
}

void TestProblems::battProblemsFollowBatteryColumn_data()
{
    QTest::addColumn<QStringList>("batteries");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("blinking");

    // Unlike the communication list, an empty battery list row carries no number.
    QTest::newRow("none") << QStringList(6) << QStringList({u"|||"_s}) << false;
    QTest::newRow("text and zero are no problem")
        << QStringList({u"abc"_s, u"0"_s, QString()}) << QStringList({u"|||"_s}) << false;

    QStringList rows2and5(6);
    rows2and5[4] = kEvening;
    rows2and5[1] = kMorning;
    QTest::newRow("rows 5 and 2 in table order")
        << rows2and5
        << QStringList(
               {u"1|Dev2|0888000002|12.03.2024 08:30"_s, u"2|Dev5|0888000005|11.03.2024 22:05"_s})
        << true;
    // Unlike Status, any value that is not 0 is a battery problem.
    QTest::newRow("negative value")
        << QStringList({u"-60"_s}) << QStringList({u"1|Dev1|0888000001|31.12.1969 23:59"_s})
        << true;
}

void TestProblems::battProblemsFollowBatteryColumn()
{
    QFETCH(QStringList, batteries);
    QFETCH(QStringList, expected);
    QFETCH(bool, blinking);

    SupervisionFixture f;
    Table &devices = f.tables.devices();
    devices.setRows(batteries.size() + 1);
    for (int i = 0; i < batteries.size(); ++i) {
        const int row = i + 1;
        devices.setCell(DeviceTables::kDeviceName, row, u"Dev%1"_s.arg(row));
        devices.setCell(DeviceTables::kDevicePhone, row,
                        u"08880000%1"_s.arg(row, 2, 10, QLatin1Char('0')));
        devices.setCell(DeviceTables::kDeviceBattery, row, batteries[i]);
    }
    // A longer list with a number left in it, which the rebuild must discard.
    f.battery.table().setRows(9);
    f.battery.table().setCell(0, 1, u"7"_s);
    QSignalSpy status(&f.battery, &BattProblems::statusChanged);

    f.battery.CheckBattProblems();

    QCOMPARE(SupervisionFixture::dataRows(f.battery.table()), expected);
    // The count equals the listed rows when there are problems and is 0 otherwise, even though the
    // empty list keeps one row.
    QCOMPARE(f.battery.BatteryProblemsCount(), blinking ? int(expected.size()) : 0);
    QCOMPARE(f.battery.blinking(), blinking);
    QCOMPARE(f.battery.statusText(),
             blinking ? u"Статус батерия - проблеми"_s : u"Статус батерия - няма проблеми"_s);
    QCOMPARE(status.count(), 1);
    // The second argument of the signal carries the blinking state.
    QCOMPARE(status.first().at(1).toBool(), blinking);
}

void TestProblems::statusTextsFollowLanguage()
{
    SupervisionFixture f;
    // Texts placed in the message table take the place of the default status texts on the next
    // check.
    QVERIFY(f.messages.setText(u"AdminForm", 28, u"Battery status - no problems"_s));
    QVERIFY(f.messages.setText(u"AdminForm", 20, u"Communication - no problems"_s));
    f.battery.CheckBattProblems();
    f.problems.AddDeviceToProblems();
    QCOMPARE(f.battery.statusText(), u"Battery status - no problems"_s);
    QCOMPARE(f.problems.statusText(), u"Communication - no problems"_s);
}

void TestProblems::deleteBatteryProblem_data()
{
    QTest::addColumn<bool>("withProblems");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<bool>("removeDeviceFirst");
    QTest::addColumn<QStringList>("listAfter");
    QTest::addColumn<bool>("saved");

    // Deleting the second problem removes B from the list, clears B's battery cell and saves the
    // Device table.
    QTest::newRow("second problem")
        << true << 2 << false << QStringList({u"1|A|0888111111|12.03.2024 08:30"_s}) << true;
    // Deleting the empty row of an empty list changes nothing and writes no file.
    QTest::newRow("empty row of an empty list")
        << false << 1 << false << QStringList({u"|||"_s}) << false;
    // When B's row has already gone from the Device table, the deletion is dropped: the list keeps
    // both rows and nothing is saved.
    QTest::newRow("device gone from the Device table")
        << true << 2 << true
        << QStringList({u"1|A|0888111111|12.03.2024 08:30"_s, u"2|B|0888222222|11.03.2024 22:05"_s})
        << false;
}

void TestProblems::deleteBatteryProblem()
{
    QFETCH(bool, withProblems);
    QFETCH(int, currentRow);
    QFETCH(bool, removeDeviceFirst);
    QFETCH(QStringList, listAfter);
    QFETCH(bool, saved);

    SupervisionFixture f;
    f.setDevices(
        {{u"A"_s, u"0888111111"_s, {}, kMorning}, {u"B"_s, u"0888222222"_s, {}, kEvening}});
    if (!withProblems) {
        f.tables.devices().setCell(DeviceTables::kDeviceBattery, 1, QString());
        f.tables.devices().setCell(DeviceTables::kDeviceBattery, 2, QString());
    }
    f.battery.CheckBattProblems();
    if (removeDeviceFirst)
        f.tables.devices().setRows(2);
    f.battery.table().setCurrentRow(currentRow);

    f.battery.deleteCurrentProblem();

    QCOMPARE(SupervisionFixture::dataRows(f.battery.table()), listAfter);
    f.tables.waitForSaves();
    const QString path = f.workingDir.filePath(u"Devices.bin"_s);
    QCOMPARE(QFile::exists(path), saved);
    if (saved) {
        Table read(1);
        GridTableFile::load(read, path);
        // Only B's battery cell is cleared in the saved file; A's stays.
        QCOMPARE(read.cell(DeviceTables::kDeviceBattery, 2), QString());
        QCOMPARE(read.cell(DeviceTables::kDeviceBattery, 1), kMorning);
    }
}

void TestProblems::battMarksMatchRebuild_data()
{
    // Battery cells of devices 1..5 before, then marks "row=value" in order.
    QTest::addColumn<QStringList>("before");
    // A mark with nothing after "=" clears that device's battery cell.
    QTest::addColumn<QStringList>("marks");
    // When set, a device is renamed before the marks, so the revision taken before the first mark
    // no longer matches the table the list was built from.
    QTest::addColumn<bool>("otherChangeFirst");
    // Number of model resets the list is expected to make while the marks are applied.
    QTest::addColumn<int>("resets");
    const QString none;
    QTest::newRow("first problem into the empty list")
        << QStringList{none, none, none, none, none} << QStringList{u"3="_s + kMorning} << false
        << 0;
    QTest::newRow("in before others, renumbering them")
        << QStringList{none, none, kEvening, none, kMorning} << QStringList{u"1="_s + kMorning}
        << false << 0;
    QTest::newRow("in between and at the end")
        << QStringList{kEvening, none, none, none, none}
        << QStringList{u"5="_s + kEvening, u"3="_s + kMorning} << false << 0;
    QTest::newRow("out of the middle, renumbering the rest")
        << QStringList{kEvening, kMorning, kEvening, none, kMorning} << QStringList{u"2="_s}
        << false << 0;
    QTest::newRow("the last problem out leaves the empty row")
        << QStringList{none, none, kEvening, none, none} << QStringList{u"3="_s} << false << 0;
    QTest::newRow("a repeated report moves the time")
        << QStringList{none, kEvening, none, none, none} << QStringList{u"2="_s + kMorning} << false
        << 0;
    QTest::newRow("restored without a problem")
        << QStringList{none, kEvening, none, none, none} << QStringList{u"4="_s} << false << 0;
    QTest::newRow("in, out and in again")
        << QStringList{none, none, none, none, none}
        << QStringList{u"2="_s + kMorning, u"4="_s + kEvening, u"2="_s, u"1="_s + kEvening} << false
        << 0;
    // A rename since the last rebuild shows only after a full rebuild.
    QTest::newRow("Device table changed otherwise first")
        << QStringList{none, kEvening, none, none, none} << QStringList{u"4="_s + kMorning} << true
        << 1;
}

void TestProblems::battMarksMatchRebuild()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, marks);
    QFETCH(bool, otherChangeFirst);
    QFETCH(int, resets);
    SupervisionFixture f;
    f.setDevices({{u"A"_s, u"0888000001"_s, {}, before[0]},
                  {u"B"_s, u"0888000002"_s, {}, before[1]},
                  {u"C"_s, u"0888000003"_s, {}, before[2]},
                  {u"D"_s, u"0888000004"_s, {}, before[3]},
                  {u"E"_s, u"0888000005"_s, {}, before[4]}});
    f.battery.CheckBattProblems();
    if (otherChangeFirst)
        f.tables.devices().setCell(DeviceTables::kDeviceName, 2, u"B renamed"_s);
    // Held as the battery window holds it: read without asking for the numbers first.
    const Table &view = f.battery.table();
    QSignalSpy reset(&view, &QAbstractItemModel::modelReset);
    QSignalSpy status(&f.battery, &BattProblems::statusChanged);

    for (const QString &mark : marks) {
        const int row = mark.section(u'=', 0, 0).toInt();
        // The revision is read before the mark so that batteryMarked can tell whether only this
        // mark changed the table since it last looked.
        const quint64 revision = f.tables.devices().revision();
        f.tables.markBattery(row, mark.section(u'=', 1));
        f.battery.batteryMarked(row, revision);
    }

    // A separate list built from scratch on the same tables gives the expected result.
    BattProblems rebuilt(f.tables, f.messages);
    rebuilt.CheckBattProblems();
    // Retries until the incrementally updated list shows the same rows as the fresh rebuild.
    QTRY_COMPARE(SupervisionFixture::dataRows(view), SupervisionFixture::dataRows(rebuilt.table()));
    const QStringList marked = SupervisionFixture::dataRows(f.battery.table());
    const int count = f.battery.BatteryProblemsCount();
    const QString text = f.battery.statusText();
    const bool blinking = f.battery.blinking();
    // Marks on an unchanged table are applied without resetting the model; a rename before them
    // forces one full reset.
    QCOMPARE(reset.count(), resets);

    // A full rebuild of the same list afterwards must not change its rows, count, text or blinking
    // state.
    f.battery.CheckBattProblems();
    QCOMPARE(marked, SupervisionFixture::dataRows(f.battery.table()));
    QCOMPARE(count, f.battery.BatteryProblemsCount());
    QCOMPARE(text, f.battery.statusText());
    QCOMPARE(blinking, f.battery.blinking());
}

QTEST_GUILESS_MAIN(TestProblems)
#include "tst_problems.moc"
