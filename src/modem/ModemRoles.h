#pragma once

#include <QString>
#include <QStringView>

// What the link and its dispatcher hand on to the rest of the console, one small role each, so
// that the part playing it (or a test's stand-in) implements only what it is asked for.

// Records the link's own events ("104", "105") in the Event log.
class EventRecorder
{
public:
    virtual ~EventRecorder() = default;
    virtual void AddToLog(QStringView code, const QString &deviceText) = 0;
};

// Takes each SMS the controller passes on; phone exactly as the packet carries it.
class SmsReceiver
{
public:
    virtual ~SmsReceiver() = default;
    // True when the SMS meant something to the console.
    virtual bool parseSMS(const QString &phone, const QString &sms) = 0;
};

// The answer to the pending test call, from the controller's answer packet.
class TestCallAnswers
{
public:
    virtual ~TestCallAnswers() = default;
    virtual void setTestOk() = 0;
    virtual void setEndTest() = 0;
};

// The supervision poll as the connect sequence and the controller's answers drive it.
class SupervisionPoll
{
public:
    virtual ~SupervisionPoll() = default;
    // The connect sequence has begun: no poll until it has ended.
    virtual void pauseForConnect() = 0;
    // The connect sequence has ended: the poll runs every period, in seconds, when it is on.
    virtual void resumeAfterConnect() = 0;
    // "S" from the controller: the same setting counts minutes from now on.
    virtual void countInMinutes() = 0;
};

struct ModemRoles
{
    EventRecorder &log;
    SmsReceiver &sms;
    TestCallAnswers &testCall;
    SupervisionPoll &supervision;
};
