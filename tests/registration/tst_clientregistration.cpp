/*
 * Tests ClientRegistration. It checks a new client's name and phone, sends a request to the phone,
 * then waits for that phone's answer through AddRegister while poll counts seconds from an
 * injected clock. RegistrationRun seeds the tables with one registered client, Ana, and gives a
 * clock that the test advances by hand with tick. The wait ends through finished as Done, Failed
 * or Cancelled. Failed checks and time-outs reach the operator channel as text. An answer that
 * comes after a cancel or a time-out still registers the client and saves the clients file.
 */
#include "support/RegistrationFixture.h"

#include "registration/ClientRegistration.h"
#include "storage/GridTableFile.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The phone of the client seeded in the table; the cases try to register kRequested.
const QString kRegistered = u"0881111111"_s;
const QString kRequested = u"0881234567"_s;

// A registration wait whose tick counter the test moves by hand.
struct RegistrationRun : RegistrationFixture
{
    RegistrationRun()
    {
        // Cells are separated by pipes: number, name, phone.
        fillRows(clients, {u"1|Ana|"_s + kRegistered});
        tables.AddToDevices();
        // Device row 1 gets marks in cells 3 and 4, so the test can check that registration's
        // rebuild of the device table keeps them.
        devices.setCell(3, 1, u"1700000000"_s);
        devices.setCell(4, 1, u"1700000100"_s);
        // Saves made while seeding are zeroed, so cases count only saves caused by registration.
        saver.saves = 0;
    }

    void tick()
    {
        ++seconds;
        // Each tick is one new second for poll; a poll without a tick sees the same second and
        // counts nothing.
        registration.poll();
    }

    qint64 seconds = 0;
    // seconds is declared before registration and so built first. The clock returns the counter
    // without moving it.
    ClientRegistration registration{tables,   sender,          modem,
                                    messages, operatorChannel, [this] { return seconds; }};
    QSignalSpy messageSpy{&operatorChannel, &OperatorChannel::reported};
    QSignalSpy startedSpy{&registration, &ClientRegistration::progressStarted};
    QSignalSpy progressSpy{&registration, &ClientRegistration::progressChanged};
    QSignalSpy finishedSpy{&registration, &ClientRegistration::finished};
};

ClientRegistration::Outcome outcomeOf(const QSignalSpy &spy)
{
    // Outcome carried by the first finished signal; the spy must hold at least one.
    return spy.first().first().value<ClientRegistration::Outcome>();
}

} // namespace

class TestClientRegistration : public QObject
{
    Q_OBJECT

private slots:
    void failedChecks_data();
    void failedChecks();
    void registration_data();
    void registration();
    void timeoutAfterFiftySecondCountedSecond();
    void vanishedPortStillWaits();
    void cancelKeepsRequestPending();
    void otherSenderChangesNothing_data();
    void otherSenderChangesNothing();
    void pendingPhoneRegisteredMeanwhileEndsAsDone();
    void timerDrivesTheWait_data();
    void timerDrivesTheWait();
    void lateAnswerIsSaved_data();
    void lateAnswerIsSaved();
    void failedSaveIsReportedAndClientStays();
};

void TestClientRegistration::failedChecks_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("expected");

    // The name is empty too, yet the modem message is the one shown, so the port is checked before
    // the name.
    QTest::newRow("port closed comes before empty name")
        << false << QString() << u"0         "_s << u"Няма връзка с модема!"_s;
    QTest::newRow("name of blanks")
        << true << u"  \t "_s << kRequested << u"Името не може да бъде празно!"_s;
    QTest::newRow("phone left untouched")
        << true << u"Иван"_s << u"0         "_s << u"Невалиден телефонен номер!"_s;
    // A phone padded with blanks, or shorter than ten digits, is rejected the same way.
    QTest::newRow("phone partly filled")
        << true << u"Иван"_s << u"0881 34567"_s << u"Невалиден телефонен номер!"_s;
    QTest::newRow("phone of nine digits")
        << true << u"Иван"_s << u"088123456"_s << u"Невалиден телефонен номер!"_s;
    QTest::newRow("phone already registered")
        << true << u"Иван"_s << kRegistered << u"Телефонният номер съществува!"_s;
}

void TestClientRegistration::failedChecks()
{
    QFETCH(bool, portOpen);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, expected);
    RegistrationRun run;
    run.modem.setPortOpen(portOpen);
    const QStringList clientsBefore = dataRows(run.clients);

    // A refused start leaves no trace: nothing sent, no wait, the table unchanged, one operator
    // message.
    QVERIFY(!run.registration.start(name, phone));

    QCOMPARE(run.messageSpy.size(), 1);
    QCOMPARE(run.messageSpy.first().first().toString(), expected);
    QVERIFY(run.sender.sent.isEmpty());
    QVERIFY(!run.registration.isWaiting());
    QCOMPARE(run.startedSpy.size(), 0);
    QCOMPARE(dataRows(run.clients), clientsBefore);
}

void TestClientRegistration::registration_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");

    QTest::newRow("typed name") << u"Иван Петров"_s << kRequested;
    // Ten zeros pass the check, unlike the blank-padded entries in failedChecks.
    QTest::newRow("all zeros is a number") << u"Склад"_s << u"0000000000"_s;
    QTest::newRow("name kept as typed") << u"  Мария "_s << u"0887654321"_s;
}

void TestClientRegistration::registration()
{
    QFETCH(QString, name);
    QFETCH(QString, phone);
    RegistrationRun run;

    QVERIFY(run.registration.start(name, phone));
    // The request text is SR# followed by the phone.
    QCOMPARE(run.sender.sent, QStringList{u"SR#"_s + phone});
    QCOMPARE(run.startedSpy.size(), 1);
    QCOMPARE(run.startedSpy.first().first().toString(), name);
    run.tick();
    run.tick();
    // Each counted second adds 2, so two ticks give 4.
    QCOMPARE(run.registration.position(), 4);

    QString recorded;
    // True because the answering phone is the pending one; recorded gets the name exactly as
    // typed.
    QVERIFY(run.registration.AddRegister(phone, recorded));
    QCOMPARE(recorded, name);
    QCOMPARE(dataRows(run.clients),
             (QStringList{u"1|Ana|"_s + kRegistered, u"2|"_s + name + u'|' + phone}));
    // The full rebuild keeps the marks of devices already known; the new one starts empty.
    const QStringList devices{u"1|Ana|"_s + kRegistered + u"|1700000000|1700000100"_s,
                              u"2|"_s + name + u'|' + phone + u"||"_s};
    QCOMPARE(dataRows(run.devices), devices);
    // One save of the device table, holding the rebuilt rows.
    QCOMPARE(run.saver.saves, 1);
    QCOMPARE(run.saver.savedRows, devices);

    // A poll without a new tick does not count; the next tick closes the wait.
    run.registration.poll();
    QVERIFY(run.registration.isWaiting());
    run.tick();
    QCOMPARE(run.finishedSpy.size(), 1);
    QCOMPARE(outcomeOf(run.finishedSpy), ClientRegistration::Outcome::Done);
    QCOMPARE(run.messageSpy.size(), 0);

    // The device answering twice registers it once.
    QVERIFY(!run.registration.AddRegister(phone, recorded));
    QCOMPARE(run.clients.rows(), 3);
    QCOMPARE(run.saver.saves, 1);
}

void TestClientRegistration::timeoutAfterFiftySecondCountedSecond()
{
    RegistrationRun run;
    QVERIFY(run.registration.start(u"Иван"_s, kRequested));
    // Polls between ticks must not count.
    run.registration.poll();
    // Position grows by 2 per counted second and stops at 100 from second 50. Through second 51
    // the wait still runs.
    for (int second = 1; second <= 51; ++second) {
        run.tick();
        run.registration.poll();
        QCOMPARE(run.registration.position(), std::min(2 * second, 100));
    }
    QVERIFY(run.registration.isWaiting());
    QCOMPARE(run.finishedSpy.size(), 0);
    QCOMPARE(run.messageSpy.size(), 0);

    // The 52nd counted second ends the wait as Failed, with one operator message.
    run.tick();

    QCOMPARE(run.finishedSpy.size(), 1);
    QCOMPARE(outcomeOf(run.finishedSpy), ClientRegistration::Outcome::Failed);
    QCOMPARE(run.messageSpy.size(), 1);
    QCOMPARE(run.messageSpy.first().first().toString(), u"Неуспешна регистрация!"_s);
    // One progress signal for each of the 51 counted seconds; the tick that ends the wait emits
    // none.
    QCOMPARE(run.progressSpy.size(), 51);
    QCOMPARE(run.clients.rows(), 2);

    // Ticks after the end change nothing.
    run.tick();
    QCOMPARE(run.finishedSpy.size(), 1);
    QCOMPARE(run.messageSpy.size(), 1);
}

void TestClientRegistration::vanishedPortStillWaits()
{
    RegistrationRun run;
    // With the sender reporting no port, start still succeeds and waits, and the answer still
    // registers.
    run.sender.portPresent = false;

    QVERIFY(run.registration.start(u"Иван"_s, kRequested));

    QVERIFY(run.registration.isWaiting());
    QCOMPARE(run.startedSpy.size(), 1);
    QString recorded;
    QVERIFY(run.registration.AddRegister(kRequested, recorded));
}

void TestClientRegistration::cancelKeepsRequestPending()
{
    RegistrationRun run;
    QVERIFY(run.registration.start(u"Иван"_s, kRequested));
    run.tick();

    // Cancel ends the wait at once but keeps the request, so the later answer still registers the
    // client without a second finished.
    run.registration.cancel();

    QCOMPARE(run.finishedSpy.size(), 1);
    QCOMPARE(outcomeOf(run.finishedSpy), ClientRegistration::Outcome::Cancelled);
    run.tick();
    // Only the tick before the cancel produced progress.
    QCOMPARE(run.progressSpy.size(), 1);
    QCOMPARE(run.messageSpy.size(), 0);

    QString recorded;
    QVERIFY(run.registration.AddRegister(kRequested, recorded));
    QCOMPARE(recorded, u"Иван"_s);
    QCOMPARE(run.clients.cell(2, 2), kRequested);
    QCOMPARE(run.finishedSpy.size(), 1);
}

void TestClientRegistration::otherSenderChangesNothing_data()
{
    QTest::addColumn<bool>("requested");
    QTest::addColumn<QString>("sender");

    QTest::newRow("unknown number during the wait") << true << u"0889999999"_s;
    QTest::newRow("registered number during the wait") << true << kRegistered;
    // Without the leading 0 the number does not match the pending one.
    QTest::newRow("requested number in another form") << true << u"881234567"_s;
    // With no request pending, even the requested number is ignored.
    QTest::newRow("no request sent") << false << kRequested;
}

void TestClientRegistration::otherSenderChangesNothing()
{
    QFETCH(bool, requested);
    QFETCH(QString, sender);
    RegistrationRun run;
    if (requested)
        QVERIFY(run.registration.start(u"Иван"_s, kRequested));
    const QStringList clientsBefore = dataRows(run.clients);
    const QStringList devicesBefore = dataRows(run.devices);

    // Preset so that any write to recorded would show.
    QString recorded = u"untouched"_s;
    QVERIFY(!run.registration.AddRegister(sender, recorded));

    QCOMPARE(recorded, u"untouched"_s);
    QCOMPARE(dataRows(run.clients), clientsBefore);
    QCOMPARE(dataRows(run.devices), devicesBefore);
    QCOMPARE(run.saver.saves, 0);
    // The wait goes on as if nothing had come.
    run.tick();
    QCOMPARE(run.finishedSpy.size(), 0);
    // The wait runs on only where start was called.
    QCOMPARE(run.registration.isWaiting(), requested);
}

void TestClientRegistration::pendingPhoneRegisteredMeanwhileEndsAsDone()
{
    RegistrationRun run;
    QVERIFY(run.registration.start(u"Иван"_s, kRequested));
    // The phone is added directly during the wait. AddRegister then refuses a duplicate, and the
    // next tick ends the wait as Done because the phone is now registered.
    run.tables.addClient(u"Внесен"_s, kRequested);
    const QStringList clientsBefore = dataRows(run.clients);

    QString recorded;
    QVERIFY(!run.registration.AddRegister(kRequested, recorded));

    QCOMPARE(dataRows(run.clients), clientsBefore);
    QCOMPARE(run.saver.saves, 0);
    run.tick();
    QCOMPARE(run.finishedSpy.size(), 1);
    QCOMPARE(outcomeOf(run.finishedSpy), ClientRegistration::Outcome::Done);
    QCOMPARE(run.messageSpy.size(), 0);
}

void TestClientRegistration::timerDrivesTheWait_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<ClientRegistration::Outcome>("outcome");

    QTest::newRow("answered") << true << ClientRegistration::Outcome::Done;
    QTest::newRow("silent") << false << ClientRegistration::Outcome::Failed;
}

void TestClientRegistration::timerDrivesTheWait()
{
    QFETCH(bool, answered);
    QFETCH(ClientRegistration::Outcome, outcome);
    RegistrationFixture f;
    // Every poll sees a new second, so the short poll interval stands in for the real one.
    qint64 seconds = 0;
    // The clock moves on every read, and 5 is the poll interval passed in, so the real timer
    // drives the wait to its end quickly.
    ClientRegistration registration(
        f.tables, f.sender, f.modem, f.messages, f.operatorChannel,
        [&seconds] { return ++seconds; }, 5);
    QSignalSpy finished(&registration, &ClientRegistration::finished);

    QVERIFY(registration.start(u"Иван"_s, kRequested));
    QString recorded;
    if (answered)
        QVERIFY(registration.AddRegister(kRequested, recorded));

    QVERIFY(finished.wait(5000));
    QCOMPARE(outcomeOf(finished), outcome);
    // Intv reads 0 after an answer and 52 after a silent wait, matching the 52 counted seconds
    // that end it.
    QCOMPARE(registration.Intv(), answered ? 0 : 52);
}

void TestClientRegistration::lateAnswerIsSaved_data()
{
    QTest::addColumn<bool>("timedOut");

    QTest::newRow("after cancel") << false;
    QTest::newRow("after time-out") << true;
}

void TestClientRegistration::lateAnswerIsSaved()
{
    QFETCH(bool, timedOut);
    RegistrationRun run;
    QVERIFY(run.registration.start(u"Иван"_s, kRequested));
    if (timedOut) {
        // 52 ticks reach the time-out.
        for (int second = 0; second < 52; ++second)
            run.tick();
    } else {
        run.registration.cancel();
    }
    QCOMPARE(run.finishedSpy.size(), 1);
    // Nothing has written the clients file yet.
    QVERIFY(!QFile::exists(run.clientsFile));

    QString recorded;
    QVERIFY(run.registration.AddRegister(kRequested, recorded));
    // Waits for the pending saves so the file can be read back.
    run.tables.waitForSaves();

    // Without a window to close, only the registration itself saves the new client.
    Table saved(3);
    GridTableFile::load(saved, run.clientsFile);
    QCOMPARE(dataRows(saved), (QStringList{u"1|Ana|"_s + kRegistered, u"2|Иван|"_s + kRequested}));
}

void TestClientRegistration::failedSaveIsReportedAndClientStays()
{
    RegistrationRun run;
    QVERIFY(QDir(run.programDir.path()).mkdir(u"clients.dbt"_s)); // a folder cannot be replaced
    QVERIFY(run.registration.start(u"Иван"_s, kRequested));
    run.registration.cancel();

    QString recorded;
    // The save fails because a folder stands where the file should be, but the client stays in the
    // table in memory, and the error reaches the operator once the saves finish.
    QVERIFY(run.registration.AddRegister(kRequested, recorded));
    QCOMPARE(recorded, u"Иван"_s);
    QCOMPARE(run.clients.cell(2, 2), kRequested);
    run.tables.waitForSaves();
    QCOMPARE(run.messageSpy.size(), 1);
    QVERIFY(run.messageSpy.first().first().toString().startsWith(u"Cannot create file"_s));
}

QTEST_GUILESS_MAIN(TestClientRegistration)
#include "tst_clientregistration.moc"
