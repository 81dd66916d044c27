#pragma once

#include "modem/ModemRoles.h"
#include "supervision/TestProgress.h"
#include "supervision/TestSummary.h"

#include <QObject>
#include <QString>
#include <QTimer>

class Clock;
class CommProblems;
class DeviceTables;
class EventLog;
class GsmStatusSource;
class MessageCatalogue;
class OperatorChannel;
class TestCallSender;
class TestSchedule;

// Tests every device in turn: a test call through the controller, then a wait for its answer
// (TestOk or EndTest, set by the answer packet) or for the call timer (CancelTest). Runs as a
// state machine on the GUI thread, so packets, SMS and timers keep flowing while it waits; the
// answer or the expiry is taken up as soon as the event that brought it has been handled.
class PeriodicTest final : public QObject, public TestCallAnswers
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeriodicTest)

public:
    static constexpr int kCallWaitMs = 65000;

    struct Links
    {
        TestCallSender &sender;
        const GsmStatusSource &gsm;
        TestSchedule &schedule;
    };

    PeriodicTest(const Clock &clock, DeviceTables &devices, EventLog &log, CommProblems &problems,
                 const MessageCatalogue &messages, OperatorChannel &operatorChannel, Links links,
                 int callWaitMs = kCallWaitMs, QObject *parent = nullptr);

    // Starts a test when the controller is GSM ready and none is running; returns whether it
    // started. The test then runs on from the event loop and ends with finished().
    bool startTest();
    // The operator stops the test: "110", then the test ends at once as at its end (schedule,
    // saves, problem list, "101"). The call under way counts for nothing.
    void stopTest();
    // Shutdown while a test runs: "110" is recorded and the schedule kept, so the test is still
    // due; the Status of the devices already tested is saved with the Device table. The call
    // under way counts for nothing.
    void endForShutdown();
    // The system tick: starts the test when the schedule says it is due.
    void startWhenDue();

    // Answers to the pending test call, from the controller's answer packet.
    void setTestOk() override;
    void setEndTest() override;
    // Expiry of the call timer: the pending call gets no more time.
    void CallTimerTimer();

    bool PeriodicTestStarted() const { return m_started; }
    bool callTimerActive() const { return m_callTimer.isActive(); }

signals:
    // The progress window's caption, shown while the test runs.
    void started(const QString &caption);
    void progressChanged(const QString &infoText, int percent);
    // Each call sent and each answer counted.
    void progressed(const TestProgress &progress);
    // The test has ended, at its end or cut short; comes just before finished().
    void concluded(const TestSummary &summary);
    void finished();

private:
    void advance();
    // Takes up the answer once the events of this turn of the event loop have been handled, so
    // that an answer and an expiry arriving together count as they would in one check.
    void checkSoon();
    void check();
    bool answered() const { return m_testOk || m_endTest || m_cancelTest; }
    void conclude();
    // A test cut short: lists the devices it did not test in the summary.
    void noteUntested();
    void finish();
    void publish(int callWaitMs);

    const Clock &m_clock;
    DeviceTables &m_devices;
    EventLog &m_log;
    CommProblems &m_problems;
    const MessageCatalogue &m_messages;
    // A step that fails (a save, a send) is reported there and the test goes on.
    OperatorChannel &m_operator;
    Links m_links;
    int m_callWaitMs;
    QTimer m_callTimer;

    bool m_started = false;
    bool m_waiting = false;
    bool m_checkQueued = false;
    bool m_testOk = false;
    bool m_endTest = false;
    bool m_cancelTest = false;
    qint64 m_scanPeriod = 0;
    int m_rowsToTest = 0;
    int m_row = 0;
    QString m_calledPhone;
    QString m_calledName;
    QString m_infoText;
    int m_progress = 0;
    TestSummary m_summary;
};
