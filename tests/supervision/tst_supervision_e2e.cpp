// The supervision core wired to the real link, with the simulated controller on a
// pseudo-terminal at the other end.
#include "support/SupervisionFixture.h"

#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "modem/ModemRoles.h"
#include "modem/ModemLink.h"
#include "modem/ModemState.h"
#include "modem/PortCatalogue.h"
#include "modem/SteadyClock.h"
#include "modem/TraceSink.h"
#include "storage/GridTableFile.h"
#include "supervision/PeriodicTest.h"
#include "supervision/Registrar.h"
#include "supervision/SettingsTestSchedule.h"
#include "supervision/SmsEvents.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kPollMs = 50;
constexpr int kCallWaitMs = 1500;

// The supervision poll stays off: the test drives the controller itself.
class NoSupervisionPoll : public SupervisionPoll
{
public:
    bool supervisionEnabled() const override { return false; }
    int supervisionPeriod() const override { return 10; }
    void stopSupervisionTimer() override {}
    void startSupervisionTimer(int) override {}
};

class NoTrace : public TraceSink
{
public:
    void TraceWrite(const QString &) override {}
    void flush() override {}
};

class NoRegistration : public Registrar
{
public:
    bool AddRegister(const QString &, QString &) override { return false; }
};

// Everything between the supervision core and the simulator's pseudo-terminal.
struct EndToEnd : SupervisionFixture
{
    QProcess simulator;
    NoSupervisionPoll poll;
    NoTrace trace;
    ModemState state;
    // No real UART of this machine may stand in for the simulator's line.
    PortCatalogue ports{QDir(programDir.path()), programDir.filePath(QStringLiteral("sys"))};
    SteadyClock steady;
    ModemLink link{state,  ModemRoles{log, sms, test, poll}, messages, trace, ports, clock,
                   steady, QDir(workingDir.path())};
    Settings settings;
    SettingsFile settingsFile{programDir.filePath(QStringLiteral("varnel.ini")), clock};
    SettingsTestSchedule schedule{settings, settingsFile};
    NoRegistration registrar;
    SmsEvents sms{clock, tables, log, battery, registrar};
    PeriodicTest test{clock,  tables, log,         problems, messages, {link, state, schedule},
                      kPollMs, kCallWaitMs};

    QStringList errors;

    EndToEnd()
    {
        QObject::connect(&link, &ModemLink::errorOccurred, &link,
                         [this](const QString &message) { errors << message; });
    }

    ~EndToEnd()
    {
        if (link.isOpen())
            link.PortOpenClose();
        simulator.closeWriteChannel();
        simulator.terminate();
        simulator.waitForFinished(5000);
    }

    // Starts the simulator on ports/COM1 and connects until the controller is GSM ready.
    bool connectTo(const QStringList &answers)
    {
        const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");
        QDir(programDir.path()).mkpath(QStringLiteral("ports"));
        const QString linkPath = programDir.filePath(QStringLiteral("ports/COM1"));
        QStringList args{QStringLiteral("--link"), linkPath, QStringLiteral("--delay"),
                         QStringLiteral("20")};
        for (const QString &answer : answers)
            args << QStringLiteral("--answer") << answer;
        simulator.start(bin + QStringLiteral("/varnel-modem-sim"), args);
        if (!simulator.waitForStarted(5000))
            return fail(QStringLiteral("simulator did not start"));
        if (!QTest::qWaitFor([&] { return ports.PortPresent(1); }, 5000))
            return fail(QStringLiteral("the simulator's line did not appear"));
        link.setComNumber(1);
        link.PortOpenClose();
        if (!QTest::qWaitFor([&] { return state.GSMStatus() == 1; }, 5000))
            return fail(QStringLiteral("not GSM ready: ") + state.StatusMsg() + u' '
                        + errors.join(u';'));
        return true;
    }

    bool fail(const QString &why)
    {
        qWarning("%s", qPrintable(why));
        return false;
    }

    void inject(const QString &line)
    {
        simulator.write((line + u'\n').toUtf8());
    }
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
    e.setDevices({{QStringLiteral("Първи"), QStringLiteral("0888000001"), {}, {}},
                  {QStringLiteral("Втори"), QStringLiteral("0888000002"), {}, {}},
                  {QStringLiteral("Трети"), QStringLiteral("0888000003"), {}, {}}});
    QVERIFY(e.connectTo({QStringLiteral("0888000001=ok"), QStringLiteral("0888000002=fail"),
                         QStringLiteral("0888000003=silent")}));
    QSignalSpy finished(&e.test, &PeriodicTest::finished);

    QVERIFY(e.test.startTest());
    QVERIFY(finished.wait(30000));

    const QString now = QString::number(SupervisionFixture::kNow);
    const Table &devices = e.tables.devices();
    QCOMPARE(devices.cell(DeviceTables::kDeviceStatus, 1), QString());
    QCOMPARE(devices.cell(DeviceTables::kDeviceStatus, 2), now);
    QCOMPARE(devices.cell(DeviceTables::kDeviceStatus, 3), now);
    QCOMPARE(e.logEvents(),
             QStringList({QStringLiteral("Връзка с GSM модул"),
                          QStringLiteral("Периодичен тест стартиран"),
                          QStringLiteral("Устройството в изправност"),
                          QStringLiteral("Неизправно устройство"),
                          QStringLiteral("Неизправно устройство"),
                          QStringLiteral("Периодичен тест завършен")}));
    QCOMPARE(SupervisionFixture::dataRows(e.problems.table()),
             QStringList({QStringLiteral("1|Втори|0888000002|12.03.2024 10:00"),
                          QStringLiteral("2|Трети|0888000003|12.03.2024 10:00")}));
    QCOMPARE(e.problems.statusText(), QStringLiteral("Статус комуникация - устройства с проблеми"));

    // The schedule reaches the settings file.
    Settings reread;
    SettingsFile(e.settingsFile.fileName(), e.clock).ReadParams(reread);
    QCOMPARE(reread.lastAlarm, SupervisionFixture::kNow);
    QCOMPARE(reread.nextAlarm, SupervisionFixture::kNow + 259200);

    Table savedDevices(1);
    GridTableFile::load(savedDevices, e.workingDir.filePath(QStringLiteral("Devices.bin")));
    QCOMPARE(SupervisionFixture::dataRows(savedDevices), SupervisionFixture::dataRows(devices));
    Table savedLog(1);
    GridTableFile::load(savedLog, e.programDir.filePath(QStringLiteral("Log.dbt")));
    QCOMPARE(savedLog.rows(), e.log.table().rows() - 1);
    QCOMPARE(savedLog.cell(2, savedLog.rows() - 1), QStringLiteral("Неизправно устройство"));
    QVERIFY2(e.errors.isEmpty(), qPrintable(e.errors.join(u'\n')));
}

void TestSupervisionEndToEnd::batterySmsRoundTrip()
{
    EndToEnd e;
    e.setDevices({{QStringLiteral("Мария"), QStringLiteral("0888000001"), {}, {}},
                  {QStringLiteral("Иван"), QStringLiteral("0888123456"), {}, {}}});
    QVERIFY(e.connectTo({}));
    const QString devicesPath = e.workingDir.filePath(QStringLiteral("Devices.bin"));

    e.inject(QStringLiteral("sms +359888123456 020"));
    QTRY_VERIFY_WITH_TIMEOUT(e.battery.blinking(), 5000);
    Table saved(1);
    GridTableFile::load(saved, devicesPath);
    QCOMPARE(saved.cell(DeviceTables::kDeviceBattery, 2),
             QString::number(SupervisionFixture::kNow));
    QCOMPARE(SupervisionFixture::dataRows(e.battery.table()),
             QStringList({QStringLiteral("1|Иван|0888123456|12.03.2024 10:00")}));

    e.inject(QStringLiteral("sms +359888123456 021"));
    QTRY_VERIFY_WITH_TIMEOUT(!e.battery.blinking(), 5000);
    GridTableFile::load(saved, devicesPath);
    QCOMPARE(saved.cell(DeviceTables::kDeviceBattery, 2), QString());
    QCOMPARE(e.battery.statusText(), QStringLiteral("Статус батерия - няма проблеми"));
    QCOMPARE(e.logEvents().mid(1),
             QStringList({QStringLiteral("Ниско батерийно захранване"),
                          QStringLiteral("Възстановяване на  батерийно захранване")}));
}

QTEST_GUILESS_MAIN(TestSupervisionEndToEnd)
#include "tst_supervision_e2e.moc"
