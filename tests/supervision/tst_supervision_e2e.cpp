// The supervision core wired to the real link, with the simulated controller on a
// pseudo-terminal at the other end.
#include "support/SupervisionFixture.h"

#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "modem/ModemLink.h"
#include "modem/ModemRoles.h"
#include "modem/ModemState.h"
#include "modem/PortCatalogue.h"
#include "modem/SteadyClock.h"
#include "modem/TraceSink.h"
#include "storage/EventJournal.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceMarks.h"
#include "supervision/PeriodicTest.h"
#include "supervision/Registrar.h"
#include "supervision/SettingsTestSchedule.h"
#include "supervision/SmsEvents.h"
#include "supervision/SupervisionTimer.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCallWaitMs = 1500;

// Discards every trace line, so the link runs without writing a trace.
class NoTrace : public TraceSink
{
public:
    void TraceWrite(const QString &) override {}
    void flush() override {}
};

// Refuses every registration; these tests send only battery codes.
class NoRegistration : public Registrar
{
public:
    bool AddRegister(const QString &, QString &) override { return false; }
};

// Everything between the supervision core and the simulator's pseudo-terminal.
struct EndToEnd : SupervisionFixture
{
    // Started in connectTo and stopped in the destructor.
    QProcess simulator;
    NoTrace trace;
    ModemState state;
    // No real UART of this machine may stand in for the simulator's line.
    PortCatalogue ports{QDir(programDir.path()), programDir.filePath(u"sys"_s)};
    SteadyClock steady;
    ModemLink link{
        state,  ModemRoles{log, sms, test, poll}, messages, operatorChannel, trace, ports, clock,
        steady, QDir(workingDir.path())};
    Settings settings;
    // Off: the test drives the controller itself.
    SupervisionTimer poll{settings, link, operatorChannel};
    // The schedule writes through this file, and periodicTestOfThreeDevices reads it back with a
    // fresh reader.
    SettingsFile settingsFile{programDir.filePath(u"varnel.ini"_s), clock};
    SettingsTestSchedule schedule{settings, settingsFile};
    NoRegistration registrar;
    SmsEvents sms{clock, tables, log, battery, registrar};
    PeriodicTest test{
        clock,      tables, log, problems, messages, operatorChannel, {link, state, schedule},
        kCallWaitMs};

    QStringList errors;

    EndToEnd()
    {
        settings.supervision = false;
        // Every operator report is collected so a failing check can print it; the link is the
        // context object, so the connection ends when the link is destroyed.
        QObject::connect(&operatorChannel, &OperatorChannel::reported, &link,
                         [this](const QString &message) { errors << message; });
    }

    ~EndToEnd()
    {
        // The port is closed before the simulator is stopped; then stdin is closed, the process is
        // terminated, and the destructor waits up to 5 s.
        if (link.isOpen())
            link.PortOpenClose();
        simulator.closeWriteChannel();
        simulator.terminate();
        simulator.waitForFinished(5000);
    }

    // Starts the simulator on ports/COM1 and connects until the controller is GSM ready.
    bool connectTo(const QStringList &answers)
    {
        // Folder of the simulator executable, taken from the environment; if the variable is
        // unset, the path starts at "/varnel-modem-sim".
        const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");
        QDir(programDir.path()).mkpath(u"ports"_s);
        const QString linkPath = programDir.filePath(u"ports/COM1"_s);
        // Each answer goes to the simulator as its own "--answer" pair, e.g. "0888000002=fail".
        QStringList args{u"--link"_s, linkPath, u"--delay"_s, u"20"_s};
        for (const QString &answer : answers)
            args << u"--answer"_s << answer;
        simulator.start(bin + u"/varnel-modem-sim"_s, args);
        if (!simulator.waitForStarted(5000))
            return fail(u"simulator did not start"_s);
        // The simulator is told to create its line at ports/COM1, and this waits until the
        // catalogue reports port 1 present.
        if (!QTest::qWaitFor([&] { return ports.PortPresent(1); }, 5000))
            return fail(u"the simulator's line did not appear"_s);
        link.setComNumber(1);
        link.PortOpenClose();
        // Connected means GSMStatus() reads 1; on timeout the status message and any collected
        // reports explain why.
        if (!QTest::qWaitFor([&] { return state.GSMStatus() == 1; }, 5000))
            return fail(u"not GSM ready: "_s + state.StatusMsg() + u' ' + errors.join(u';'));
        return true;
    }

    // Logs the reason and returns false, so QVERIFY(connectTo(...)) fails with the cause printed
    // just before.
    bool fail(const QString &why)
    {
        qWarning("%s", qPrintable(why));
        return false;
    }

    // Writes one newline-ended line to the simulator's stdin, e.g. "sms +359888123456 020".
    void inject(const QString &line) { simulator.write((line + u'\n').toUtf8()); }
};

} // namespace

class TestSupervisionEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void periodicTestOfThreeDevices();
    void batterySmsRoundTrip();
};

void TestSupervisionEndToEnd::periodicTestOfThreeDevices()
{
    EndToEnd e;
    e.setDevices({{u"Първи"_s, u"0888000001"_s, {}, {}},
                  {u"Втори"_s, u"0888000002"_s, {}, {}},
                  {u"Трети"_s, u"0888000003"_s, {}, {}}});
    // One device per outcome: answers, reports failure, and never answers.
    QVERIFY(e.connectTo({u"0888000001=ok"_s, u"0888000002=fail"_s, u"0888000003=silent"_s}));
    QSignalSpy finished(&e.test, &PeriodicTest::finished);

    QVERIFY(e.test.startTest());
    // Up to 30 s for all three calls, including the one left unanswered.
    QVERIFY(finished.wait(30000));

    const QString now = QString::number(SupervisionFixture::kNow);
    const Table &devices = e.tables.devices();
    // The answering device keeps an empty status, while both the failed and the silent device get
    // the current time.
    QCOMPARE(devices.cell(DeviceTables::kDeviceStatus, 1), QString());
    QCOMPARE(devices.cell(DeviceTables::kDeviceStatus, 2), now);
    QCOMPARE(devices.cell(DeviceTables::kDeviceStatus, 3), now);
    QCOMPARE(e.logEvents(),
             QStringList({u"Връзка с GSM модул"_s, u"Периодичен тест стартиран"_s,
                          u"Устройството в изправност"_s, u"Неизправно устройство"_s,
                          u"Неизправно устройство"_s, u"Периодичен тест завършен"_s}));
    // Only the two failed devices are listed, numbered from 1, with the fixture's time shown as
    // "12.03.2024 10:00".
    QCOMPARE(SupervisionFixture::dataRows(e.problems.table()),
             QStringList({u"1|Втори|0888000002|12.03.2024 10:00"_s,
                          u"2|Трети|0888000003|12.03.2024 10:00"_s}));
    QCOMPARE(e.problems.statusText(), u"Статус комуникация - устройства с проблеми"_s);

    // The schedule reaches the settings file.
    Settings reread;
    SettingsFile(e.settingsFile.fileName(), e.clock).ReadParams(reread);
    QCOMPARE(reread.lastAlarm, SupervisionFixture::kNow);
    // The next alarm is 259200 s, that is 72 hours, after the test ran.
    QCOMPARE(reread.nextAlarm, SupervisionFixture::kNow + 259200);

    // The save at the end of the test is written on the file's worker.
    e.tables.waitForSaves();
    e.log.waitForSaves();
    Table savedDevices(1);
    GridTableFile::load(savedDevices, e.workingDir.filePath(u"Devices.bin"_s));
    QCOMPARE(SupervisionFixture::dataRows(savedDevices), SupervisionFixture::dataRows(devices));
    Table savedLog(1);
    GridTableFile::load(savedLog, e.programDir.filePath(u"Log.dbt"_s));
    // The file holds one row fewer than the table in memory.
    QCOMPARE(savedLog.rows(), e.log.table().rows() - 1);
    QCOMPARE(savedLog.cell(2, savedLog.rows() - 1), u"Неизправно устройство"_s);
    QVERIFY2(e.errors.isEmpty(), qPrintable(e.errors.join(u'\n')));
}

void TestSupervisionEndToEnd::batterySmsRoundTrip()
{
    EndToEnd e;
    // Иван is row 2, the row savedBattery reads.
    e.setDevices({{u"Мария"_s, u"0888000001"_s, {}, {}}, {u"Иван"_s, u"0888123456"_s, {}, {}}});
    QVERIFY(e.connectTo({}));
    const QString devicesPath = e.workingDir.filePath(u"Devices.bin"_s);
    // A mark is journaled at once and synced with the next flush, as at run time.
    e.tables.startFlushing(20);
    // As the next start reads it: the file and the marks journaled since it was written.
    const auto savedBattery = [&] {
        if (!QFile::exists(devicesPath))
            return u"(no file)"_s;
        QFile file(devicesPath);
        if (!file.open(QIODevice::ReadOnly))
            return u"(unreadable)"_s;
        const QByteArray bytes = file.readAll();
        Table saved(1);
        GridTableFile::fromBytes(saved, bytes);
        const EventJournal::Contents journal = EventJournal(e.tables.devicesJournalPath()).read();
        if (journal.base == EventJournal::digestOf(bytes))
            DeviceMarks::replay(saved, journal.entries);
        return saved.cell(DeviceTables::kDeviceBattery, 2);
    };

    e.inject(u"sms +359888123456 020"_s);
    QTRY_VERIFY_WITH_TIMEOUT(e.battery.blinking(), 5000);
    // The mark must reach the state the next start would read, not only the table in memory.
    QTRY_COMPARE_WITH_TIMEOUT(savedBattery(), QString::number(SupervisionFixture::kNow), 5000);
    QCOMPARE(SupervisionFixture::dataRows(e.battery.table()),
             QStringList({u"1|Иван|0888123456|12.03.2024 10:00"_s}));

    e.inject(u"sms +359888123456 021"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!e.battery.blinking(), 5000);
    // The restore clears the saved mark back to an empty string.
    QTRY_COMPARE_WITH_TIMEOUT(savedBattery(), QString(), 5000);
    QCOMPARE(e.battery.statusText(), u"Статус батерия - няма проблеми"_s);
    // The first event is skipped: in periodicTestOfThreeDevices it is the GSM connection line.
    QCOMPARE(e.logEvents().mid(1), QStringList({u"Ниско батерийно захранване"_s,
                                                u"Възстановяване на  батерийно захранване"_s}));
}

QTEST_GUILESS_MAIN(TestSupervisionEndToEnd)
#include "tst_supervision_e2e.moc"
