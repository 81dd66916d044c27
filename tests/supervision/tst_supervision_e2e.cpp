// The supervision core wired to the real link, with the simulated controller on a
// pseudo-terminal at the other end.
#include "support/SupervisionFixture.h"

#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "modem/ModemHost.h"
#include "modem/ModemLink.h"
#include "modem/ModemState.h"
#include "modem/PortCatalogue.h"
#include "modem/SteadyClock.h"
#include "modem/TraceSink.h"
#include "storage/GridTableFile.h"
#include "supervision/GsmStatusSource.h"
#include "supervision/PeriodicTest.h"
#include "supervision/Registrar.h"
#include "supervision/SettingsTestSchedule.h"
#include "supervision/SmsEvents.h"
#include "supervision/TestCallSender.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kPollMs = 50;
constexpr int kCallWaitMs = 1500;

// The main window's part in the link, reduced to what supervision needs.
class Host : public ModemHost
{
public:
    Host(EventLog &log, const MessageCatalogue &messages) : m_log(log), m_messages(messages) {}

    void AddToLog(const QString &code, qint64, const QString &deviceText) override
    {
        m_log.AddToLog(code, deviceText);
    }
    void parseSMS(const QString &phone, const QString &sms) override
    {
        if (smsEvents)
            smsEvents->parseSMS(phone, sms);
    }
    void setTestOk() override
    {
        if (test)
            test->setTestOk();
    }
    void setEndTest() override
    {
        if (test)
            test->setEndTest();
    }
    bool supervisionEnabled() const override { return false; }
    int supervisionPeriod() const override { return 10; }
    void stopSupervisionTimer() override {}
    void startSupervisionTimer(int) override {}
    QString holderText(const QString &name) const override { return m_messages.text(name); }
    void showError(const QString &message) override { errors << message; }
    void setPlayCaption(const QString &) override {}
    void setPlayImage(int) override {}
    void fitLogColumn() override {}

    SmsEvents *smsEvents = nullptr;
    PeriodicTest *test = nullptr;
    QStringList errors;

private:
    EventLog &m_log;
    const MessageCatalogue &m_messages;
};

class NoTrace : public TraceSink
{
public:
    void TraceWrite(const QString &) override {}
    void flush() override {}
};

class LinkCalls : public TestCallSender, public GsmStatusSource
{
public:
    LinkCalls(ModemLink &link, const ModemState &state) : m_link(link), m_state(state) {}
    void SendMessageToModem(const QString &cmd, const QString &phone) override
    {
        m_link.SendMessageToModem(cmd, phone);
    }
    int GSMStatus() const override { return m_state.GSMStatus(); }

private:
    ModemLink &m_link;
    const ModemState &m_state;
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
    Host host{log, messages};
    NoTrace trace;
    ModemState state;
    // No real UART of this machine may stand in for the simulator's line.
    PortCatalogue ports{QDir(programDir.path()), programDir.filePath(QStringLiteral("sys"))};
    SteadyClock steady;
    ModemLink link{state, host, trace, ports, clock, steady, QDir(workingDir.path())};
    LinkCalls calls{link, state};
    Settings settings;
    SettingsFile settingsFile{programDir.filePath(QStringLiteral("varnel.ini")), clock};
    SettingsTestSchedule schedule{settings, settingsFile};
    NoRegistration registrar;
    SmsEvents sms{clock, tables, log, battery, registrar};
    PeriodicTest test{clock,  tables, log,         problems, messages, {calls, calls, schedule},
                      kPollMs, kCallWaitMs};

    EndToEnd()
    {
        host.smsEvents = &sms;
        host.test = &test;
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
                        + host.errors.join(u';'));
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

    QVERIFY(e.test.BtnPostClick());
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
    QVERIFY2(e.host.errors.isEmpty(), qPrintable(e.host.errors.join(u'\n')));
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
