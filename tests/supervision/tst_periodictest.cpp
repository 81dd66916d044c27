/*
 * Exercises the periodic device test against fake controller and schedule objects and a shared
 * supervision fixture. Each case builds a TestBench, which wires a PeriodicTest to the fixture's
 * tables, log, problem list, message texts and operator channel, then starts the test, lets it
 * call every device and checks what it leaves behind. The checks cover the signals it emits, the
 * numbers sent, the log and problem rows, the schedule it saves and the files written. Tests rely
 * on the fake clock and a short call wait so that a full run ends within the spy timeouts.
 */
#include "support/PeriodicTestFakes.h"
#include "support/SupervisionFixture.h"

#include "storage/GridTableFile.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Call wait in milliseconds handed to the test; it is kept short so that a silent device times out
// quickly, and it shows up again as the wait reported in progress.
constexpr int kCallWaitMs = 150;

// Log texts expected for test start, test end, a passing device, a failing device and an operator
// stop, compared against the event column of the log.
const QString kStart = u"Периодичен тест стартиран"_s;
const QString kEnd = u"Периодичен тест завършен"_s;
const QString kPass = u"Устройството в изправност"_s;
const QString kFail = u"Неизправно устройство"_s;
const QString kStopped = u"Тест прекъснат"_s;

// The supervision objects, a fake controller and schedule, and the test under way on them.
struct TestBench : SupervisionFixture
{
    // Built from the fixture's clock, so it must be declared after the fixture base; the test
    // below is declared after it for the same reason.
    FakeController controller{clock};
    FakeSchedule schedule;
    // The controller is handed over twice, alongside the schedule, and the last argument is the
    // call wait in milliseconds.
    PeriodicTest test{clock,
                      tables,
                      log,
                      problems,
                      messages,
                      operatorChannel,
                      {controller, controller, schedule},
                      kCallWaitMs};

    // Set here rather than in the member list because test is declared after controller, so its
    // address is only known once both exist.
    TestBench() { controller.test = &test; }

    // Starts a test and waits for its end; false when it did not start or end.
    bool run()
    {
        QSignalSpy finished(&test, &PeriodicTest::finished);
        // A refused start, for example a second start or a controller that is not ready, returns
        // false before anything is waited for.
        if (!test.startTest())
            return false;
        // The count is checked first because the test can end inside startTest itself;
        // QSignalSpy::wait would then time out waiting for a signal already emitted.
        return finished.count() == 1 || finished.wait(10000);
    }

    // Device text and event text of each log entry.
    QStringList logEntries() const
    {
        QStringList out;
        // Row 0 is skipped as the header; column 1 is the device and column 2 the event, so a
        // start entry with no device reads "|" followed by the start text.
        for (int row = 1; row < log.table().rows(); ++row)
            out << log.table().cell(1, row) + u'|' + log.table().cell(2, row);
        return out;
    }
};

} // namespace

class TestPeriodicTest : public QObject
{
    Q_OBJECT

private slots:
    void threeDevicesPassFailAndSilent();
    void progressCountsEveryRow_data();
    void progressCountsEveryRow();
    void startsOnlyWhenGsmReady_data();
    void startsOnlyWhenGsmReady();
    void neverTwoAtOnce();
    void tableWithoutPhonesStillCompletes();
    void answerBeforeCallDoesNotCount();
    void flagsCheckedBeforeFirstWait();
    void passWinsOverExpiryInSameCheck();
    void answerTakenUpWithoutWaiting();
    void rebuildDuringTest_data();
    void rebuildDuringTest();
    void failedSaveIsReportedAndTestEnds();
    void scanDiff_data();
    void scanDiff();
    void publishesEachCallAndAnswer();
    void operatorStopEndsTheTestAtOnce();
};

void TestPeriodicTest::threeDevicesPassFailAndSilent()
{
    // Three devices: the first answers "F1" and passes, the second answers "F0", and the third has
    // no answer and must time out.
    TestBench b;
    const qint64 start = SupervisionFixture::kNow;
    b.setDevices({{u"Първи"_s, u"0888000001"_s, u"1700000000"_s, {}},
                  {u"Втори"_s, u"0888000002"_s, {}, {}},
                  {u"Трети"_s, u"0888000003"_s, {}, {}}});
    b.controller.answers = {{u"0888000001"_s, u"F1"_s}, {u"0888000002"_s, u"F0"_s}};
    QSignalSpy concluded(&b.test, &PeriodicTest::concluded);

    QVERIFY(b.run());

    QCOMPARE(concluded.count(), 1);
    // The summary is the single argument of the one concluded signal.
    const auto summary = concluded.at(0).at(0).value<TestSummary>();
    QCOMPARE(summary.start, start);
    QCOMPARE(summary.end, start + 180);
    QCOMPARE(summary.tested, 3);
    QCOMPARE(summary.passed, 1);
    QCOMPARE(summary.failed(), 2);
    QCOMPARE(summary.failures.at(0).name, u"Втори"_s);
    QCOMPARE(summary.failures.at(1).phone, u"0888000003"_s);
    // "F0" is an answer with a fault; the silent one did not answer at all.
    QVERIFY(summary.failures.at(0).faultAnswered);
    QVERIFY(!summary.failures.at(1).faultAnswered);
    QCOMPARE(summary.noAnswer(), 1);
    QVERIFY(!summary.cutShort);
    QVERIFY(summary.untested.isEmpty());

    QCOMPARE(b.controller.sent,
             QStringList({u"D0888000001"_s, u"D0888000002"_s, u"D0888000003"_s}));
    const Table &devices = b.tables.devices();
    // The first device had an old status value and passed, so its status cell is cleared; the two
    // failing devices get their failure time as Unix seconds.
    QCOMPARE(devices.cell(DeviceTables::kDeviceStatus, 1), QString());
    QCOMPARE(devices.cell(DeviceTables::kDeviceStatus, 2), QString::number(start + 120));
    QCOMPARE(devices.cell(DeviceTables::kDeviceStatus, 3), QString::number(start + 180));
    QCOMPARE(b.logEntries(), QStringList({u'|' + kStart, u"Първи|"_s + kPass, u"Втори|"_s + kFail,
                                          u"Трети|"_s + kFail, u'|' + kEnd}));
    // The problem list is rebuilt from those status cells, numbered from 1 in table order.
    QCOMPARE(SupervisionFixture::dataRows(b.problems.table()),
             QStringList({u"1|Втори|0888000002|12.03.2024 10:02"_s,
                          u"2|Трети|0888000003|12.03.2024 10:03"_s}));
    QCOMPARE(b.problems.TroubleDevices(), 2);

    // The next test is due three days after this one started, however long it took.
    QCOMPARE(b.schedule.last, start);
    // 259200 is 3 × 86400 seconds, counted from the start time and not from the end at start +
    // 180.
    QCOMPARE(b.schedule.next, start + 259200);
    QCOMPARE(b.schedule.saves, 1);
    QVERIFY(!b.test.PeriodicTestStarted());
    QVERIFY(!b.test.callTimerActive());

    // The save at the end of the test is written on the file's worker.
    b.tables.waitForSaves();
    b.log.waitForSaves();
    // The fixture writes Devices.bin in its working directory and Log.dbt in its program
    // directory.
    Table savedDevices(1);
    GridTableFile::load(savedDevices, b.workingDir.filePath(u"Devices.bin"_s));
    QCOMPARE(SupervisionFixture::dataRows(savedDevices), SupervisionFixture::dataRows(devices));
    // The log is saved before the end entry; that one reaches the file with the next save.
    Table savedLog(1);
    GridTableFile::load(savedLog, b.programDir.filePath(u"Log.dbt"_s));
    // Five rows are the header, the start entry and the three device entries; row 4 is the third
    // device's failure, and the end entry is not yet in the file.
    QCOMPARE(savedLog.rows(), 5);
    QCOMPARE(savedLog.cell(2, 4), kFail);
}

void TestPeriodicTest::progressCountsEveryRow_data()
{
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QStringList>("infos");

    // The progress text names the last device that was called.
    const QString info = u"Тест : Dev%1"_s;
    QTest::newRow("four devices")
        << QStringList({u"0888000001"_s, u"0888000002"_s, u"0888000003"_s, u"0888000004"_s})
        << QStringList({info.arg(1), info.arg(2), info.arg(3), info.arg(4)});
    // The second row has no phone and is not called, yet it still moves the percentage, so its
    // text repeats Dev1's while the percentage goes from 25 to 50.
    QTest::newRow("row without phone counts too")
        << QStringList({u"0888000001"_s, QString(), u"0888000003"_s, u"0888000004"_s})
        << QStringList({info.arg(1), info.arg(1), info.arg(3), info.arg(4)});
}

void TestPeriodicTest::progressCountsEveryRow()
{
    QFETCH(QStringList, phones);
    QFETCH(QStringList, infos);

    TestBench b;
    Table &devices = b.tables.devices();
    // One extra row for the header; data rows start at 1.
    devices.setRows(phones.size() + 1);
    for (int i = 0; i < phones.size(); ++i) {
        devices.setCell(DeviceTables::kDeviceName, i + 1, u"Dev%1"_s.arg(i + 1));
        devices.setCell(DeviceTables::kDevicePhone, i + 1, phones[i]);
        // Inserting under an empty phone adds an entry that is never used, because that row is not
        // called.
        b.controller.answers.insert(phones[i], u"F1"_s);
    }
    QSignalSpy started(&b.test, &PeriodicTest::started);
    QSignalSpy progress(&b.test, &PeriodicTest::progressChanged);

    QVERIFY(b.run());

    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toString(), u"Тест...."_s);
    QList<int> percents;
    QStringList texts;
    for (const QList<QVariant> &signal : progress) {
        texts << signal.at(0).toString();
        percents << signal.at(1).toInt();
    }
    // With four rows each row is 100 / 4 = 25 percent, whether or not it has a phone.
    QCOMPARE(percents, QList<int>({25, 50, 75, 100}));
    QCOMPARE(texts, infos);
}

void TestPeriodicTest::startsOnlyWhenGsmReady_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("starts");

    // Only a status of exactly 1 lets the test start; 0x21 also has the low bit set but is still
    // refused, so the check is not a single bit test.
    QTest::newRow("ready") << 1 << true;
    QTest::newRow("not connected") << 0 << false;
    QTest::newRow("registered bit also set") << 0x21 << false;
    QTest::newRow("media loss") << 3 << false;
}

void TestPeriodicTest::startsOnlyWhenGsmReady()
{
    QFETCH(int, status);
    QFETCH(bool, starts);

    TestBench b;
    b.setDevices({{u"A"_s, u"0888000001"_s, {}, {}}});
    b.controller.answers.insert(u"0888000001"_s, u"F1"_s);
    b.controller.status = status;

    // When the start is refused nothing is logged, no number is dialled and the schedule is not
    // saved.
    QCOMPARE(b.run(), starts);
    QCOMPARE(b.logEntries().contains(u'|' + kStart), starts);
    QCOMPARE(b.controller.sent.size(), starts ? 1 : 0);
    QCOMPARE(b.schedule.saves, starts ? 1 : 0);
}

void TestPeriodicTest::neverTwoAtOnce()
{
    TestBench b;
    b.setDevices({{u"A"_s, u"0888000001"_s, {}, {}}});
    QSignalSpy finished(&b.test, &PeriodicTest::finished);

    QVERIFY(b.test.startTest());
    QVERIFY(b.test.PeriodicTestStarted());
    // The first start leaves the test running with its call timer active, so the second start is
    // refused while the single device is still silent.
    QVERIFY(b.test.callTimerActive());
    QVERIFY(!b.test.startTest());
    QVERIFY(finished.wait(10000));

    QCOMPARE(b.controller.sent.size(), 1);
    QCOMPARE(b.logEntries().count(u'|' + kStart), 1);
}

void TestPeriodicTest::tableWithoutPhonesStillCompletes()
{
    TestBench b;
    // With no device rows the test still logs its start and end and moves the schedule on by three
    // days.
    QVERIFY(b.run());
    QVERIFY(b.controller.sent.isEmpty());
    QCOMPARE(b.logEntries(), QStringList({u'|' + kStart, u'|' + kEnd}));
    QCOMPARE(b.schedule.next, SupervisionFixture::kNow + 259200);
}

void TestPeriodicTest::answerBeforeCallDoesNotCount()
{
    TestBench b;
    b.setDevices({{u"A"_s, u"0888000001"_s, {}, {}}});
    // An answer with no call pending is cleared before the next call goes out.
    b.test.setTestOk();
    QVERIFY(b.run());
    QCOMPARE(b.logEntries().at(1), u"A|"_s + kFail);
}

void TestPeriodicTest::flagsCheckedBeforeFirstWait()
{
    TestBench b;
    b.setDevices({{u"A"_s, u"0888000001"_s, {}, {}}, {u"B"_s, u"0888000002"_s, {}, {}}});
    // An answer already there when the call has gone out ends the wait without a poll.
    b.controller.onCall = [&b](const QString &) { b.test.setTestOk(); };
    QSignalSpy finished(&b.test, &PeriodicTest::finished);

    QVERIFY(b.test.startTest());

    // Both devices pass and the test has ended by the time startTest returns, so no event loop is
    // run at all.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(b.logEntries(),
             QStringList({u'|' + kStart, u"A|"_s + kPass, u"B|"_s + kPass, u'|' + kEnd}));
}

void TestPeriodicTest::answerTakenUpWithoutWaiting()
{
    TestBench b;
    b.setDevices({{u"A"_s, u"0888000001"_s, {}, {}}, {u"B"_s, u"0888000002"_s, {}, {}}});
    b.controller.answers = {{u"0888000001"_s, u"F1"_s}, {u"0888000002"_s, u"F0"_s}};
    QSignalSpy finished(&b.test, &PeriodicTest::finished);
    QVERIFY(b.test.startTest());
    // Each answer arrives as an event; the next call follows from the events alone, no timer.
    for (int i = 0; i < 10 && finished.isEmpty(); ++i)
        QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(b.controller.sent, QStringList({u"D0888000001"_s, u"D0888000002"_s}));
}

void TestPeriodicTest::passWinsOverExpiryInSameCheck()
{
    TestBench b;
    b.setDevices({{u"A"_s, u"0888000001"_s, u"1700000000"_s, {}}});
    b.controller.onCall = [&b](const QString &) {
        // A zero single shot queues all three steps to run together once the call has gone out:
        // the timer expiry, then the end, then the answer.
        QTimer::singleShot(0, &b.test, [&b] {
            b.test.CallTimerTimer();
            b.test.setEndTest();
            b.test.setTestOk();
        });
    };
    QVERIFY(b.run());
    QCOMPARE(b.logEntries().at(1), u"A|"_s + kPass);
    // The pass clears the device's old status value and leaves no trouble device, although the
    // expiry came first.
    QCOMPARE(b.tables.devices().cell(DeviceTables::kDeviceStatus, 1), QString());
    QCOMPARE(b.problems.TroubleDevices(), 0);
}

void TestPeriodicTest::rebuildDuringTest_data()
{
    QTest::addColumn<bool>("shrink");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("log");

    // The device table is cut to the header and row A while A is being called, so B and C are
    // never dialled.
    QTest::newRow("rows gone are skipped")
        << true << QStringList({u"D0888000001"_s})
        << QStringList({u'|' + kStart, u"A|"_s + kPass, u'|' + kEnd});
    // Row 2 is rewritten while A is being called, so the test dials and logs the new name and
    // phone in its place.
    QTest::newRow("a changed row is tested under its new phone")
        << false << QStringList({u"D0888000001"_s, u"D0888000009"_s, u"D0888000003"_s})
        << QStringList(
               {u'|' + kStart, u"A|"_s + kPass, u"New|"_s + kPass, u"C|"_s + kPass, u'|' + kEnd});
}

void TestPeriodicTest::rebuildDuringTest()
{
    QFETCH(bool, shrink);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, log);

    TestBench b;
    b.setDevices({{u"A"_s, u"0888000001"_s, {}, {}},
                  {u"B"_s, u"0888000002"_s, {}, {}},
                  {u"C"_s, u"0888000003"_s, {}, {}}});
    for (const char *phone : {"0888000001", "0888000002", "0888000003", "0888000009"})
        b.controller.answers.insert(QString::fromLatin1(phone), u"F1"_s);
    Table &devices = b.tables.devices();
    b.controller.onCall = [&](const QString &phone) {
        // The table is changed only once, while the first device is being called.
        if (phone != u"0888000001")
            return;
        if (shrink) {
            // Two rows are the header and row A.
            devices.setRows(2);
        } else {
            devices.setCell(DeviceTables::kDeviceName, 2, u"New"_s);
            devices.setCell(DeviceTables::kDevicePhone, 2, u"0888000009"_s);
        }
    };

    QVERIFY(b.run());
    QCOMPARE(b.controller.sent, sent);
    QCOMPARE(b.logEntries(), log);
}

void TestPeriodicTest::failedSaveIsReportedAndTestEnds()
{
    TestBench b;
    b.setDevices({{u"A"_s, u"0888000001"_s, {}, {}}});
    // Makes the schedule's save fail, so the test has to report the error and still finish.
    b.schedule.failSave = true;
    QSignalSpy errors(&b.operatorChannel, &OperatorChannel::reported);

    QVERIFY(b.run());

    // The failure reaches the operator channel as one message that names the file and the reason.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), u"Cannot create file \"Varnel.ini\". Disk full"_s);
    QVERIFY(!b.test.PeriodicTestStarted());
    QCOMPARE(b.logEntries().last(), u'|' + kEnd);
    b.tables.waitForSaves();
    b.log.waitForSaves();
    // The device table and the log are still written even though the schedule could not be saved.
    QVERIFY(QFile::exists(b.workingDir.filePath(u"Devices.bin"_s)));
    QVERIFY(QFile::exists(b.programDir.filePath(u"Log.dbt"_s)));
}

void TestPeriodicTest::scanDiff_data()
{
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("next");
    QTest::addColumn<qint64>("expectedNext");
    QTest::addColumn<int>("saves");

    // With last at 1000, the next test should fall at 1000 + 259200 = 260200; a value already
    // there is left alone and not saved.
    QTest::newRow("in step") << qint64(1000) << qint64(260200) << qint64(260200) << 0;
    // A next time too far or too near the last one is put back to last + 259200 and saved once;
    // last itself is never changed.
    QTest::newRow("too far") << qint64(1000) << qint64(900000) << qint64(260200) << 1;
    QTest::newRow("too near") << qint64(1000) << qint64(1000) << qint64(260200) << 1;
}

void TestPeriodicTest::scanDiff()
{
    QFETCH(qint64, last);
    QFETCH(qint64, next);
    QFETCH(qint64, expectedNext);
    QFETCH(int, saves);

    TestBench b;
    b.schedule.last = last;
    b.schedule.next = next;
    b.schedule.ScanDiff();
    QCOMPARE(b.schedule.last, last);
    QCOMPARE(b.schedule.next, expectedNext);
    QCOMPARE(b.schedule.saves, saves);
}

void TestPeriodicTest::publishesEachCallAndAnswer()
{
    TestBench b;
    b.setDevices({{u"Първи"_s, u"0888000001"_s, {}, {}},
                  {u"Без телефон"_s, {}, {}, {}},
                  {u"Трети"_s, u"0888000003"_s, {}, {}}});
    // Only two devices answer, since the middle row has no phone and is never called.
    b.controller.answers = {{u"0888000001"_s, u"F1"_s}, {u"0888000003"_s, u"F0"_s}};
    QSignalSpy progressed(&b.test, &PeriodicTest::progressed);
    QVERIFY(b.run());

    QStringList steps;
    // Each call emits two progress records: one as the number is dialled, carrying the call wait,
    // and one once the answer is in, with the wait at 0 and the counts updated.
    for (const QList<QVariant> &args : std::as_const(progressed)) {
        const auto p = args.at(0).value<TestProgress>();
        steps << u"%1/%2 %3 %4 +%5 -%6 wait %7"_s.arg(p.position)
                     .arg(p.total)
                     .arg(p.name, p.phone)
                     .arg(p.passed)
                     .arg(p.failed)
                     .arg(p.callWaitMs);
    }
    // A row without a phone is passed over without a call, but counts in N.
    QCOMPARE(steps, QStringList({u"1/3 Първи 0888000001 +0 -0 wait 150"_s,
                                 u"1/3 Първи 0888000001 +1 -0 wait 0"_s,
                                 u"3/3 Трети 0888000003 +1 -0 wait 150"_s,
                                 u"3/3 Трети 0888000003 +1 -1 wait 0"_s}));
}

void TestPeriodicTest::operatorStopEndsTheTestAtOnce()
{
    TestBench b;
    const qint64 start = SupervisionFixture::kNow;
    // The operator stops the test while the second device is being called, so the third is never
    // reached.
    b.setDevices({{u"Първи"_s, u"0888000001"_s, {}, {}},
                  {u"Втори"_s, u"0888000002"_s, {}, {}},
                  {u"Трети"_s, u"0888000003"_s, {}, {}}});
    // The first fails; the second stays silent, and the operator stops the test meanwhile.
    b.controller.answers = {{u"0888000001"_s, u"F0"_s}};
    QSignalSpy concluded(&b.test, &PeriodicTest::concluded);
    QSignalSpy finished(&b.test, &PeriodicTest::finished);

    // A stop while no test is running writes nothing to the log.
    b.test.stopTest();
    QVERIFY(!b.logEntries().contains(u'|' + kStopped));

    QVERIFY(b.test.startTest());
    // Waits until the second number has been dialled; the first has answered "F0" by then.
    QTRY_COMPARE(b.controller.sent.size(), 2);
    b.test.stopTest();

    // The stop ends the test at once, within stopTest: one finished signal, and both the running
    // flag and the call timer are off.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!b.test.PeriodicTestStarted());
    QVERIFY(!b.test.callTimerActive());
    QCOMPARE(b.logEntries(),
             QStringList({u'|' + kStart, u"Първи|"_s + kFail, u'|' + kStopped, u'|' + kEnd}));
    const auto summary = concluded.at(0).at(0).value<TestSummary>();
    // Only the first device counts as tested, and it failed.
    QVERIFY(summary.cutShort);
    QCOMPARE(summary.tested, 1);
    QCOMPARE(summary.failed(), 1);
    // The call under way and the device never called are named as not tested.
    QStringList untested;
    for (const TestSummary::Device &device : std::as_const(summary.untested))
        untested << device.name + u'|' + device.phone;
    QCOMPARE(untested, QStringList({u"Втори|0888000002"_s, u"Трети|0888000003"_s}));
    // As at the end of a whole test: scheduled, saved, the problem list rebuilt.
    QCOMPARE(b.schedule.last, start);
    QCOMPARE(b.schedule.next, start + 259200);
    QCOMPARE(b.schedule.saves, 1);
    QCOMPARE(b.problems.TroubleDevices(), 1);
    b.tables.waitForSaves();
    b.log.waitForSaves();
    Table savedDevices(1);
    GridTableFile::load(savedDevices, b.workingDir.filePath(u"Devices.bin"_s));
    // The first device's failure time is saved; the second, stopped mid-call, keeps an empty
    // status.
    QCOMPARE(savedDevices.cell(DeviceTables::kDeviceStatus, 1), QString::number(start + 60));
    QCOMPARE(savedDevices.cell(DeviceTables::kDeviceStatus, 2), QString());

    // Nothing of the stopped test goes on afterwards: no more calls, no late end.
    QTest::qWait(3 * kCallWaitMs);
    QCOMPARE(b.controller.sent.size(), 2);
    QCOMPARE(finished.count(), 1);
}

QTEST_GUILESS_MAIN(TestPeriodicTest)
#include "tst_periodictest.moc"
