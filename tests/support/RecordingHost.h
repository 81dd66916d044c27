#pragma once

#include "common/OperatorChannel.h"
#include "common/VarnelError.h"
#include "i18n/MessageCatalogue.h"
#include "modem/ModemLink.h"
#include "modem/ModemRoles.h"
#include "modem/ModemSender.h"
#include "modem/TraceSink.h"

#include <QStringList>

#include <memory>
#include <utility>

// Plays every role the link and the dispatcher hand on to, and records each call and each of
// the link's reports in one list, so tests can check their order. The supervision poll is also
// modelled (running, interval), and the role contract test holds that model to the real one.
class RecordingHost : public EventRecorder,
                      public SmsReceiver,
                      public TestCallAnswers,
                      public SupervisionPoll,
                      public ModemSender,
                      public TraceSink
{
public:
    QStringList calls;
    bool enabled = true;
    // parseSMS throws this text once, as a failing save would.
    QString parseFailure;
    // Every trace write and flush throws this text while it is set, as on a full disk.
    QString traceFailure;
    int period = 10;
    bool pollActive = false;
    int pollIntervalMs = 0;
    // The design texts of the message holders.
    MessageCatalogue messages;
    // The link's reports to the operator.
    OperatorChannel operatorChannel;

    void reset()
    {
        calls.clear();
        enabled = true;
        parseFailure.clear();
        traceFailure.clear();
        period = 10;
        pollActive = false;
        pollIntervalMs = 0;
    }

    ModemRoles roles() { return ModemRoles{*this, *this, *this, *this}; }

    // A link whose roles this host plays, its reports recorded as "shown ..." and "error ...".
    std::unique_ptr<ModemLink> link(ModemState &state, const PortCatalogue &ports,
                                    const Clock &clock, const MonotonicClock &monotonic,
                                    const QDir &workDir, ModemLink::Timing timing)
    {
        auto link = std::make_unique<ModemLink>(state, roles(), messages, operatorChannel, *this,
                                                ports, clock, monotonic, workDir, timing);
        QObject::connect(link.get(), &ModemLink::connectionShown, link.get(), [this](bool shown) {
            calls << (shown ? QStringLiteral("shown connected")
                            : QStringLiteral("shown disconnected"));
        });
        QObject::connect(
            &operatorChannel, &OperatorChannel::reported, link.get(),
            [this](const QString &message) { calls << QStringLiteral("error ") + message; });
        return link;
    }

    void AddToLog(QStringView code, const QString &device) override
    {
        calls << QStringLiteral("log ") + code.toString() + device;
    }
    bool parseSMS(const QString &phone, const QString &sms) override
    {
        calls << QStringLiteral("parseSMS ") + phone + u'|' + sms;
        if (!parseFailure.isEmpty())
            throw VarnelError(std::exchange(parseFailure, QString()));
        return true;
    }
    void setTestOk() override { calls << QStringLiteral("TestOk"); }
    void setEndTest() override { calls << QStringLiteral("EndTest"); }
    void pauseForConnect() override
    {
        calls << QStringLiteral("pause supervision");
        pollActive = false;
    }
    void resumeAfterConnect() override
    {
        calls << QStringLiteral("resume supervision");
        if (!enabled)
            return;
        pollActive = true;
        pollIntervalMs = period * 1000;
    }
    void countInMinutes() override
    {
        calls << QStringLiteral("supervision in minutes");
        pollActive = true;
        pollIntervalMs = period * 60000;
    }

    // The dispatcher's send path and trace, when no link is under test.
    bool SendDataToModem(const QString &s) override
    {
        calls << QStringLiteral("send ") + s;
        return true;
    }
    void TraceWrite(const QString &s) override
    {
        calls << QStringLiteral("trace ") + s;
        if (!traceFailure.isEmpty())
            throw VarnelError(traceFailure);
    }
    void flush() override
    {
        calls << QStringLiteral("flush");
        if (!traceFailure.isEmpty())
            throw VarnelError(traceFailure);
    }
};
