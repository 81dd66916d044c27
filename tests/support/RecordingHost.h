#pragma once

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
// the link's reports in one list, so tests can check their order.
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
    // The design texts of the message holders.
    MessageCatalogue messages;

    void reset()
    {
        calls.clear();
        enabled = true;
        parseFailure.clear();
        traceFailure.clear();
        period = 10;
    }

    ModemRoles roles() { return ModemRoles{*this, *this, *this, *this}; }

    // A link whose roles this host plays, its reports recorded as "shown ..." and "error ...".
    std::unique_ptr<ModemLink> link(ModemState &state, const PortCatalogue &ports,
                                    const Clock &clock, const MonotonicClock &monotonic,
                                    const QDir &workDir, ModemLink::Timing timing)
    {
        auto link = std::make_unique<ModemLink>(state, roles(), messages, *this, ports, clock,
                                                monotonic, workDir, timing);
        QObject::connect(link.get(), &ModemLink::connectionShown, link.get(), [this](bool shown) {
            calls << (shown ? QStringLiteral("shown connected")
                            : QStringLiteral("shown disconnected"));
        });
        QObject::connect(
            link.get(), &ModemLink::errorOccurred, link.get(),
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
    bool supervisionEnabled() const override { return enabled; }
    int supervisionPeriod() const override { return period; }
    void stopSupervisionTimer() override { calls << QStringLiteral("stop supervision"); }
    void startSupervisionTimer(int ms) override
    {
        calls << QStringLiteral("start supervision ") + QString::number(ms);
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
