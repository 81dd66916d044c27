/*
 * Drives SmsEvents::parseSMS over a fixture with two known devices and a scripted registrar. After
 * each call it checks the return value, the numbers offered for registration, the log rows
 * written, the second device's battery mark, the blinking state, and whether "Devices.bin" exists
 * after finishSaving. The fake registrar receives numbers already in national form, and when it
 * accepts, it appends a device row, so a battery code later in the same SMS can find the new
 * device. nationalPhone checks the number conversion on its own, including short and empty
 * senders.
 */
#include "support/SupervisionFixture.h"

#include "storage/GridTableFile.h"
#include "supervision/Registrar.h"
#include "supervision/SmsEvents.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Accepts registrations when told to; an accepted number joins the Device table, as the
// registration side's rebuild would make it.
class FakeRegistrar : public Registrar
{
public:
    explicit FakeRegistrar(DeviceTables &tables)
        : m_tables(tables)
    {
    }

    // The call is recorded before the decision, so a refused registration still shows in calls;
    // the name out-parameter is set only on acceptance.
    bool AddRegister(const QString &phone, QString &name) override
    {
        calls << phone;
        if (!accept)
            return false;
        Table &devices = m_tables.devices();
        // Grows the table by one and fills the new last row; over the fixture's two devices in
        // rows 1 and 2, the registered device lands in row 3.
        devices.setRows(devices.rows() + 1);
        devices.setCell(DeviceTables::kDeviceName, devices.rows() - 1, u"Петър"_s);
        devices.setCell(DeviceTables::kDevicePhone, devices.rows() - 1, phone);
        name = u"Петър"_s;
        return true;
    }

    // Set from each data row before parseSMS runs.
    bool accept = false;
    QStringList calls;

private:
    DeviceTables &m_tables;
};

// The battery mark a low-battery report is expected to leave: the fixture's fixed time as decimal
// seconds.
const QString kNowText = QString::number(SupervisionFixture::kNow);
const QString kLow = u"Ниско батерийно захранване"_s;
// Compared exactly against the logged text, spacing included.
const QString kRestore = u"Възстановяване на  батерийно захранване"_s;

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

    // Иван's starting mark; rows that change nothing expect it untouched and no file written.
    const QString old = u"1710000000"_s;
    const QString intl = u"+359888123456"_s;
    const QString low = u"Иван|"_s + kLow;
    const QString restore = u"Иван|"_s + kRestore;

    // "020" from Иван's international number logs a low battery, sets his mark to the current time
    // and causes a save.
    QTest::newRow("low battery") << intl << "020" << false << true << QStringList()
                                 << QStringList({low}) << kNowText << true;
    // "021" clears the mark to an empty string, which is still a change and is saved.
    QTest::newRow("restore") << intl << "021" << false << true << QStringList()
                             << QStringList({restore}) << "" << true;
    // The code is found anywhere in the text: "bat:0210ok" contains "021".
    QTest::newRow("restore inside other text")
        << intl << "bat:0210ok" << false << true << QStringList() << QStringList({restore}) << ""
        << true;
    // With both codes present, the low report is logged before the restore, and the mark ends
    // empty.
    QTest::newRow("both: low first, then restore")
        << intl << "020 021" << false << true << QStringList() << QStringList({low, restore}) << ""
        << true;
    // A national sender loses its first four characters like any other, "0888123456" becoming
    // "0123456", which no device has.
    QTest::newRow("national form is cut and matches nothing")
        << "0888123456"
        << "020" << false << false << QStringList() << QStringList() << old << false;
    QTest::newRow("unknown sender")
        << "+359888999999"
        << "020" << false << false << QStringList() << QStringList() << old << false;
    // "+359abc" becomes "0abc", which matches no device phone.
    QTest::newRow("damaged sender")
        << "+359abc"
        << "020" << false << false << QStringList() << QStringList() << old << false;
    // "+35" converts to an empty number, so even the registration marker reaches no registrar call
    // and the result is false.
    QTest::newRow("sender too short")
        << "+35"
        << "!!!R 020" << true << false << QStringList() << QStringList() << old << false;
    // "022" is neither code, so nothing is logged or marked.
    QTest::newRow("other content")
        << intl << "022" << false << false << QStringList() << QStringList() << old << false;
    // A refused registration still counts as handled: true is returned and the call is recorded,
    // but nothing is logged.
    QTest::newRow("registration refused")
        << "+359888999999"
        << "!!!R" << false << true << QStringList({u"0888999999"_s}) << QStringList() << old
        << false;
    // On acceptance the success line is logged under the name the registrar handed back.
    QTest::newRow("registration accepted")
        << "+359888999999"
        << "!!!R" << true << true << QStringList({u"0888999999"_s})
        << QStringList({u"Петър|Устройството регистрирано успешно"_s}) << old << false;
    // The marker is matched case-sensitively: "!!!r" is not a registration.
    QTest::newRow("registration text in lower case")
        << "+359888999999"
        << "!!!r" << true << false << QStringList() << QStringList() << old << false;
    // The device is added before the battery code is read, so "020" marks the new row 3 rather
    // than Иван; the file is saved because that row changed.
    QTest::newRow("registration then battery of the new device")
        << "+359888999999"
        << "!!!R020" << true << true << QStringList({u"0888999999"_s})
        << QStringList({u"Петър|Устройството регистрирано успешно"_s, u"Петър|"_s + kLow}) << old
        << true;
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

    // Мария starts unmarked, while Иван, in row 2, starts with the old mark.
    SupervisionFixture f;
    f.setDevices(
        {{u"Мария"_s, u"0888000000"_s, {}, {}}, {u"Иван"_s, u"0888123456"_s, {}, u"1710000000"_s}});
    // Builds the battery list from the starting marks, so rows that leave Иван's mark in place
    // still expect blinking.
    f.battery.CheckBattProblems();
    FakeRegistrar registrar(f.tables);
    registrar.accept = accept;
    SmsEvents sms(f.clock, f.tables, f.log, f.battery, registrar);

    QCOMPARE(sms.parseSMS(sender, text), result);

    QCOMPARE(registrar.calls, registrations);
    QStringList logged;
    // Row 0 is skipped, as in the file's other readers; rows with an empty text column are left
    // out.
    for (int row = 1; row < f.log.table().rows(); ++row) {
        if (!f.log.table().cell(2, row).isEmpty())
            logged << f.log.table().cell(1, row) + u'|' + f.log.table().cell(2, row);
    }
    QCOMPARE(logged, log);
    QCOMPARE(f.tables.devices().cell(DeviceTables::kDeviceBattery, 2), battery);
    // The battery list is rebuilt with every change the SMS made.
    QCOMPARE(f.battery.blinking(),
             !battery.isEmpty() || f.tables.devices().intAt(DeviceTables::kDeviceBattery, 3) != 0);

    // A mark reaches "Devices.bin" with the next flush, or at exit as here.
    f.tables.finishSaving();
    // The file lives in the working folder, and rows that change no mark expect it not to exist at
    // all.
    const QString path = f.workingDir.filePath(u"Devices.bin"_s);
    QCOMPARE(QFile::exists(path), saved);
    if (saved) {
        // Reads the file back and compares its data rows with the table in memory.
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

    QTest::newRow("international") << "+359888123456"
                                   << "0888123456";
    QTest::newRow("national is cut") << "0888123456"
                                     << "0123456";
    QTest::newRow("four characters") << "+359"
                                     << "0";
    // Under four characters the result is empty rather than "0", unlike "+359" above.
    QTest::newRow("three characters") << "+35"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSmsEvents::nationalPhone()
{
    QFETCH(QString, sender);
    QFETCH(QString, national);
    QCOMPARE(SmsEvents::nationalPhone(sender), national);
}

QTEST_GUILESS_MAIN(TestSmsEvents)
#include "tst_smsevents.moc"
