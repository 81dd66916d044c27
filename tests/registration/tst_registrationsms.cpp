/*
 * Drives a registration by SMS end to end. Console wires a ClientRegistration to real
 * DeviceTables, EventLog, BattProblems and SmsEvents over temporary directories, with a fake
 * sender, an open modem and a seconds counter as the registration's clock. Each case starts a
 * registration for a name and phone, polls once, hands one SMS to SmsEvents, and checks the event
 * log, the Client table and the Devices file on disk. A last poll shows whether finished was
 * emitted.
 */
#include "support/RegistrationFixture.h"

#include "common/OperatorChannel.h"
#include "registration/ClientRegistration.h"
#include "storage/GridTableFile.h"
#include "supervision/BattProblems.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "supervision/SmsEvents.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The phone the registration waits for. In the cases below, a sender written as +359 followed by
// this number without its leading 0 is accepted.
const QString kRequested = u"0881234567"_s;

// The registration side wired to the real Device tables, Event log and SMS handling, with
// files in temporary directories.
struct Console
{
    // Runs after every member is built. AddToDevices leaves the Device table as one blank row
    // numbered 1, the state the unregistered cases find in the file.
    Console()
    {
        modem.setPortOpen(true);
        tables.AddToDevices();
    }

    // Members are built in declaration order, each from those above it, so this order must be
    // kept.
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    ManualClock clock{1700000000};
    OperatorChannel reports;
    DeviceTables deviceTables{clock, programDir.path(), workingDir.path(), reports};
    EventLog log{clock, programDir.path(), reports};
    MessageCatalogue messages;
    BattProblems battery{deviceTables, messages};
    Table problems{4};
    ClientTables tables = ClientTables(deviceTables.clients(), deviceTables.devices(), problems,
                                       messages, deviceTables, deviceTables.clientsFile());
    FakeSender sender;
    ModemState modem;
    // Time source of the registration, in seconds; the test advances it by hand before each poll.
    qint64 seconds = 0;
    ClientRegistration registration{tables,   sender,  modem,
                                    messages, reports, [this] { return seconds; }};
    SmsEvents sms{clock, deviceTables, log, battery, registration};
};

// The file as it stands once the saves asked for so far are written.
QStringList savedDevices(DeviceTables &tables)
{
    // Saves may still be pending, and waiting first makes the file hold every save asked for so
    // far.
    tables.waitForSaves();
    Table saved(5);
    GridTableFile::load(saved, tables.devicesPath());
    return dataRows(saved);
}

} // namespace

class TestRegistrationSms : public QObject
{
    Q_OBJECT

private slots:
    void registrationSms_data();
    void registrationSms();
};

void TestRegistrationSms::registrationSms_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("registered");

    // The code must come from the requested phone, in upper case, and may sit anywhere in the
    // text.
    QTest::newRow("requested device") << u"+359881234567"_s << u"!!!R"_s << true;
    QTest::newRow("requested device, text around") << u"+359881234567"_s << u"ok !!!R 1"_s << true;
    QTest::newRow("another device") << u"+359889999999"_s << u"!!!R"_s << false;
    QTest::newRow("lower case text") << u"+359881234567"_s << u"!!!r"_s << false;
}

void TestRegistrationSms::registrationSms()
{
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(bool, registered);
    Console c;
    QVERIFY(c.programDir.isValid() && c.workingDir.isValid());
    QSignalSpy finished(&c.registration, &ClientRegistration::finished);
    // Start, then one poll a second later, before the SMS arrives.
    QVERIFY(c.registration.start(u"Иван Петров"_s, kRequested));
    ++c.seconds;
    c.registration.poll();

    c.sms.parseSMS(sender, text);

    const QString deviceRow = u"1|Иван Петров|"_s + kRequested + u"||"_s;
    if (registered) {
        // A matching SMS adds a second log entry with the client's name and a success text, and
        // the file gets the device as row 1 with empty marks.
        QCOMPARE(c.log.LogCount(), 2);
        QCOMPARE(c.log.table().cell(1, 1), u"Иван Петров"_s);
        QCOMPARE(c.log.table().cell(2, 1), u"Устройството регистрирано успешно"_s);
        QCOMPARE(savedDevices(c.deviceTables), QStringList{deviceRow});
    } else {
        // Otherwise the log keeps one entry, the Client table a blank row, and the file the blank
        // row from the constructor.
        QCOMPARE(c.log.LogCount(), 1);
        QCOMPARE(dataRows(c.deviceTables.clients()), QStringList{u"||"_s});
        QCOMPARE(savedDevices(c.deviceTables), QStringList{u"1||||"_s});
    }
    ++c.seconds;
    c.registration.poll();
    // finished comes on the poll after a successful registration and not at all otherwise.
    QCOMPARE(finished.size(), registered ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestRegistrationSms)
#include "tst_registrationsms.moc"
