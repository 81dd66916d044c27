#pragma once

#include "modem/ModemRoles.h"
#include "modem/ModemSender.h"
#include "modem/TraceSink.h"

#include <QString>

// Plays every role the dispatcher hands on to and keeps nothing: for the benchmark and the
// fuzz target, where recording each call (as RecordingHost does) would cost more than the
// dispatcher measured, and grow without bound. It only counts the characters it is handed, so
// the work that produced them cannot be optimised away.
class QuietRoles : public EventRecorder,
                   public SmsReceiver,
                   public TestCallAnswers,
                   public SupervisionPoll,
                   public ModemSender,
                   public TraceSink
{
public:
    void AddToLog(QStringView code, const QString &device) override
    {
        seen += code.size() + device.size();
    }
    bool parseSMS(const QString &phone, const QString &sms) override
    {
        seen += phone.size() + sms.size();
        return true;
    }
    void setTestOk() override {}
    void setEndTest() override {}
    void pauseForConnect() override {}
    void resumeAfterConnect() override {}
    void countInMinutes() override {}
    bool SendDataToModem(const QString &s) override
    {
        seen += s.size();
        return true;
    }
    void TraceWrite(const QString &s) override { seen += s.size(); }
    void flush() override {}

    ModemRoles roles() { return ModemRoles{*this, *this, *this, *this}; }

    qsizetype seen = 0;
};
