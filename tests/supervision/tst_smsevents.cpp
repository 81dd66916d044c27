#include "support/SupervisionFixture.h"

#include "storage/GridTableFile.h"
#include "supervision/Registrar.h"
#include "supervision/SmsEvents.h"

#include <QFile>
#include <QTest>

namespace {

// Accepts registrations when told to; an accepted number joins the Device table, as the
// registration side's rebuild would make it.
class FakeRegistrar : public Registrar
{
public:
    explicit FakeRegistrar(DeviceTables &tables) : m_tables(tables) {}

    bool AddRegister(const QString &phone, QString &name) override
    {
        calls << phone;
        if (!accept)
            return false;
        Table &devices = m_tables.devices();
        devices.setRows(devices.rows() + 1);
        devices.setCell(DeviceTables::kDeviceName, devices.rows() - 1, QStringLiteral("Петър"));
        devices.setCell(DeviceTables::kDevicePhone, devices.rows() - 1, phone);
        name = QStringLiteral("Петър");
        return true;
    }

    bool accept = false;
    QStringList calls;

private:
    DeviceTables &m_tables;
};

const QString kNowText = QString::number(SupervisionFixture::kNow);
const QString kLow = QStringLiteral("Ниско батерийно захранване");
const QString kRestore = QStringLiteral("Възстановяване на  батерийно захранване");

} // namespace

class TestSmsEvents : public QObject
{
    Q_OBJECT

private slots:
    void parseSMS_data();
    void parseSMS();
    void nationalPhone_data();
    void nationalPhone();
};

void TestSmsEvents::parseSMS_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("registrations");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("battery"); // of the known device, which starts with "1710000000"
    QTest::addColumn<bool>("saved");

    const QString old = QStringLiteral("1710000000");
    const QString intl = QStringLiteral("+359888123456");
    const QString low = QStringLiteral("Иван|") + kLow;
    const QString restore = QStringLiteral("Иван|") + kRestore;

    QTest::newRow("low battery") << intl << "020" << false << true << QStringList()
                                 << QStringList({low}) << kNowText << true;
    QTest::newRow("restore") << intl << "021" << false << true << QStringList()
                             << QStringList({restore}) << "" << true;
    QTest::newRow("restore inside other text")
        << intl << "bat:0210ok" << false << true << QStringList() << QStringList({restore}) << ""
        << true;
    QTest::newRow("both: low first, then restore")
        << intl << "020 021" << false << true << QStringList() << QStringList({low, restore})
        << "" << true;
    QTest::newRow("national form is cut and matches nothing")
        << "0888123456" << "020" << false << false << QStringList() << QStringList() << old
        << false;
    QTest::newRow("unknown sender") << "+359888999999" << "020" << false << false
                                    << QStringList() << QStringList() << old << false;
    QTest::newRow("damaged sender") << "+359abc" << "020" << false << false << QStringList()
                                    << QStringList() << old << false;
    QTest::newRow("sender too short") << "+35" << "!!!R 020" << true << false << QStringList()
                                      << QStringList() << old << false;
    QTest::newRow("other content") << intl << "022" << false << false << QStringList()
                                   << QStringList() << old << false;
    QTest::newRow("registration refused")
        << "+359888999999" << "!!!R" << false << true << QStringList({QStringLiteral("0888999999")})
        << QStringList() << old << false;
    QTest::newRow("registration accepted")
        << "+359888999999" << "!!!R" << true << true << QStringList({QStringLiteral("0888999999")})
        << QStringList({QStringLiteral("Петър|Устройството регистрирано успешно")}) << old
        << false;
    QTest::newRow("registration text in lower case")
        << "+359888999999" << "!!!r" << true << false << QStringList() << QStringList() << old
        << false;
    QTest::newRow("registration then battery of the new device")
        << "+359888999999" << "!!!R020" << true << true
        << QStringList({QStringLiteral("0888999999")})
        << QStringList({QStringLiteral("Петър|Устройството регистрирано успешно"),
                        QStringLiteral("Петър|") + kLow})
        << old << true;
}

void TestSmsEvents::parseSMS()
{
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(bool, accept);
    QFETCH(bool, result);
    QFETCH(QStringList, registrations);
    QFETCH(QStringList, log);
    QFETCH(QString, battery);
    QFETCH(bool, saved);

    SupervisionFixture f;
    f.setDevices({{QStringLiteral("Мария"), QStringLiteral("0888000000"), {}, {}},
                  {QStringLiteral("Иван"), QStringLiteral("0888123456"), {},
                   QStringLiteral("1710000000")}});
    f.battery.CheckBattProblems();
    FakeRegistrar registrar(f.tables);
    registrar.accept = accept;
    SmsEvents sms(f.clock, f.tables, f.log, f.battery, registrar);

    QCOMPARE(sms.parseSMS(sender, text), result);

    QCOMPARE(registrar.calls, registrations);
    QStringList logged;
    for (int row = 1; row < f.log.table().rows(); ++row) {
        if (!f.log.table().cell(2, row).isEmpty())
            logged << f.log.table().cell(1, row) + u'|' + f.log.table().cell(2, row);
    }
    QCOMPARE(logged, log);
    QCOMPARE(f.tables.devices().cell(DeviceTables::kDeviceBattery, 2), battery);
    // The battery list is rebuilt with every change the SMS made.
    QCOMPARE(f.battery.blinking(), !battery.isEmpty()
                                       || f.tables.devices().intAt(DeviceTables::kDeviceBattery,
                                                                   3) != 0);

    const QString path = f.workingDir.filePath(QStringLiteral("Devices.bin"));
    QCOMPARE(QFile::exists(path), saved);
    if (saved) {
        Table read(1);
        GridTableFile::load(read, path);
        QCOMPARE(SupervisionFixture::dataRows(read),
                 SupervisionFixture::dataRows(f.tables.devices()));
    }
}

void TestSmsEvents::nationalPhone_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("national");

    QTest::newRow("international") << "+359888123456" << "0888123456";
    QTest::newRow("national is cut") << "0888123456" << "0123456";
    QTest::newRow("four characters") << "+359" << "0";
    QTest::newRow("three characters") << "+35" << "";
    QTest::newRow("empty") << "" << "";
}

void TestSmsEvents::nationalPhone()
{
    QFETCH(QString, sender);
    QFETCH(QString, national);
    QCOMPARE(SmsEvents::nationalPhone(sender), national);
}

QTEST_GUILESS_MAIN(TestSmsEvents)
#include "tst_smsevents.moc"
