// The real console killed outright (SIGKILL) while a stream of SMS events comes in at 100 a
// second: every Event log entry and every battery mark older than about two seconds is back at
// the next start, the entries in order and once, and "Log.dbt" and "Devices.bin" are still
// whole table files; also when "Log.dbt" is rewritten on its worker while entries go on
// coming in. An entry's age counts from the
// console's acknowledgement of its SMS, which it sends as it records the entry: a slow build
// may fall behind the stream, and what it has not yet received it cannot keep.
#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"
#include "support/SiteTables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// More devices than a stream reaches: each SMS marks a device of its own.
constexpr int kDevices = 2000;
constexpr int kEventsPerSecond = 100;
// Entries younger than this at the kill may be lost; older ones never.
constexpr qint64 kMayLoseMs = 2500;

const SiteTables kSite{kDevices};

} // namespace

class TestKilledDuringEvents : public QObject
{
    Q_OBJECT

private slots:
    void olderEntriesSurviveKill_data();
    void olderEntriesSurviveKill();
};

void TestKilledDuringEvents::olderEntriesSurviveKill_data()
{
    QTest::addColumn<int>("streamMs");
    QTest::addColumn<int>("logRows"); // of the "Log.dbt" the console starts with; 0: none
    QTest::newRow("early, journal only") << 3000 << 0;
    QTest::newRow("a few seconds in") << 4700 << 0;
    // Past the journal's bound: "Log.dbt" has been rewritten and the journal emptied.
    QTest::newRow("after a rewrite") << 12300 << 0;
    // A log a few entries short of its cap: the trim's rewrite of the whole file runs on the
    // worker while the stream goes on, and the kill comes during or after it.
    QTest::newRow("full log, trimmed and rewritten") << 4700 << EventLog::kMaxRows - 10;
}

void TestKilledDuringEvents::olderEntriesSurviveKill()
{
    QFETCH(int, streamMs);
    QFETCH(int, logRows);
    // A copy of the program in a folder of its own: program and working directory at once.
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");
    QVERIFY(QFile::copy(bin + u"/varnel"_s, dir.filePath(u"varnel"_s)));
    {
        QFile ini(dir.filePath(u"varnel.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Port]\r\nCOM=1\r\n[Settings]\r\nBackup=0\r\n");
    }
    kSite.write(dir);
    if (logRows > 0) {
        Table log(3);
        log.setRows(logRows);
        for (int row = 1; row < logRows; ++row) {
            log.setCell(0, row, u"01.03.2024 10:00"_s);
            log.setCell(1, row, u"Стара лампа %1"_s.arg(row));
            log.setCell(2, row, u"Неизправно устройство"_s);
        }
        GridTableFile::save(log, dir.filePath(u"Log.dbt"_s));
    }
    QVERIFY(dir.mkpath(u"ports"_s));

    QProcess simulator;
    simulator.start(bin + u"/varnel-modem-sim"_s, {u"--link"_s, dir.filePath(u"ports/COM1"_s)});
    QVERIFY(simulator.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(u"ports/COM1"_s)), 5000);

    QProcess console;
    console.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    console.setProcessEnvironment(env);
    console.start(dir.filePath(u"varnel"_s), {});
    QVERIFY(console.waitForStarted(5000));
    // Connected once the simulator has received the console's first command.
    QByteArray simulatorOutput;
    QTRY_VERIFY_WITH_TIMEOUT(
        (simulatorOutput += simulator.readAllStandardOutput()).contains("\n< "), 15000);

    QList<qint64> sentAt;
    QList<qint64> acknowledgedAt;
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    const auto readAcknowledgements = [&] {
        pending += simulator.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            if (pending.left(end).trimmed() == "< X")
                acknowledgedAt << clock.elapsed();
            pending.remove(0, end + 1);
        }
    };
    while (clock.elapsed() < streamMs) {
        const qint64 due = qint64(sentAt.size()) * 1000 / kEventsPerSecond;
        if (clock.elapsed() >= due) {
            const int i = int(sentAt.size());
            simulator.write("sms +359" + kSite.phone(i).mid(1).toLatin1() + " 020\n");
            sentAt << clock.elapsed();
        }
        QTest::qWait(2);
        readAcknowledgements();
    }
    ::kill(pid_t(console.processId()), SIGKILL);
    const qint64 killedAt = clock.elapsed();
    readAcknowledgements();
    QVERIFY(console.waitForFinished(10000));
    QCOMPARE(console.exitStatus(), QProcess::CrashExit);
    simulator.closeWriteChannel();
    simulator.terminate();
    simulator.waitForFinished(5000);

    qsizetype mustHave = 0;
    while (mustHave < acknowledgedAt.size() && acknowledgedAt[mustHave] <= killedAt - kMayLoseMs)
        ++mustHave;
    // The stream must have reached well into the period the case is about.
    QVERIFY2(mustHave > 0, "no SMS was acknowledged in time");

    // "Log.dbt", when there is one, is a whole table file on its own.
    if (QFile::exists(dir.filePath(u"Log.dbt"_s))) {
        Table alone(1);
        GridTableFile::load(alone, dir.filePath(u"Log.dbt"_s));
    }
    ManualClock clockForLoad(0);
    OperatorChannel reports;
    EventLog log(clockForLoad, dir.path(), reports);
    log.LoadLog();
    QStringList names;
    for (int row = 1; row < log.table().rows(); ++row) {
        if (log.table().cell(2, row) == u"Ниско батерийно захранване"_s)
            names << log.table().cell(1, row);
    }
    QVERIFY2(names.size() >= mustHave,
             qPrintable(
                 u"%1 entries back, %2 recorded more than %3 ms before the kill"_s.arg(names.size())
                     .arg(mustHave)
                     .arg(kMayLoseMs)));
    QVERIFY(names.size() <= sentAt.size());
    for (int j = 0; j < names.size(); ++j)
        QCOMPARE(names[j], kSite.name(j));

    // The Device table as the next start reads it: "Devices.bin" and the marks journaled since.
    DeviceTables tables(clockForLoad, dir.path(), dir.path(), reports);
    QVERIFY(tables.loadDevices());
    const Table &devices = tables.devices();
    for (int j = 0; j < kDevices; ++j) {
        const bool marked = !devices.cell(DeviceTables::kDeviceBattery, j + 1).isEmpty();
        if (j < mustHave)
            QVERIFY2(marked, qPrintable(u"no battery mark for %1"_s.arg(kSite.name(j))));
        if (j >= sentAt.size())
            QVERIFY(!marked);
    }
}

QTEST_GUILESS_MAIN(TestKilledDuringEvents)
#include "tst_killedduringevents.moc"
