/*
 * Test doubles for a periodic test. FakeController both sends test calls and reports the GSM
 * state, while FakeSchedule holds two alarm times and counts saves. A test sets
 * FakeController::test to the PeriodicTest under test so that answers reach it, and fills answers
 * by phone number.
 */
#pragma once

#include "common/VarnelError.h"
#include "modem/GsmStatusSource.h"
#include "modem/TestCallSender.h"
#include "supervision/PeriodicTest.h"
#include "supervision/TestSchedule.h"
#include "support/ManualClock.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

#include <functional>

// A controller that answers each test call by phone: "F1", another result, or nothing. The
// answer arrives from the event loop, as a packet would; each call takes a minute of the clock.
class FakeController : public TestCallSender, public GsmStatusSource
{
public:
    explicit FakeController(ManualClock &clock)
        : m_clock(clock)
    {
    }

    void SendMessageToModem(const QString &cmd, const QString &phone) override
    {
        // Command and phone are stored joined with no separator.
        sent << cmd + phone;
        m_clock.advance(60);
        if (onCall)
            onCall(phone);
        const QString answer = answers.value(phone);
        // A phone with no entry in answers, or an unset test, gets no reply at all.
        if (answer.isEmpty() || !test)
            return;
        PeriodicTest *target = test;
        // Queued with target as context, so the reply is dropped if that test is gone; only "F1"
        // counts as a pass.
        QTimer::singleShot(0, target, [target, answer] {
            if (answer == u"F1")
                target->setTestOk();
            else
                target->setEndTest();
        });
    }

    int GSMStatus() const override { return status; }
    bool portOpen() const override { return open; }

    PeriodicTest *test = nullptr;
    int status = 1;
    bool open = true;
    QHash<QString, QString> answers;
    QStringList sent;
    std::function<void(const QString &)> onCall;

private:
    ManualClock &m_clock;
};

class FakeSchedule : public TestSchedule
{
public:
    qint64 LastAlarm() const override { return last; }
    qint64 NextAlarm() const override { return next; }
    void setAlarms(qint64 lastAlarm, qint64 nextAlarm) override
    {
        last = lastAlarm;
        next = nextAlarm;
    }
    void saveSettings() override
    {
        if (failSave)
            throw VarnelError(QStringLiteral("Cannot create file \"Varnel.ini\". Disk full"));
        ++saves;
    }

    qint64 last = 0;
    qint64 next = 0;
    int saves = 0;
    bool failSave = false;
};
