#pragma once

#include "common/VarnelError.h"
#include "modem/ModemHost.h"
#include "modem/ModemSender.h"
#include "modem/TraceSink.h"

#include <QHash>
#include <QStringList>

#include <utility>

// Records every call the link and the dispatcher make, in one list, so tests can check order.
class RecordingHost : public ModemHost, public ModemSender, public TraceSink
{
public:
    QStringList calls;
    bool enabled = true;
    // parseSMS throws this text once, as a failing save would.
    QString parseFailure;
    int period = 10;
    QHash<QString, QString> holders{
        {QStringLiteral("lblstrPort"), QStringLiteral("Порт COM")},
        {QStringLiteral("lblstrNotFound"), QStringLiteral(" не е намерен! Изберете порт!")},
        {QStringLiteral("lblstrReady"), QStringLiteral("Готовност")},
        {QStringLiteral("lblstrNotReadyMissing"),
         QStringLiteral("Грешен или зает комуникационен канал!")},
        {QStringLiteral("lblstrConnect"), QStringLiteral("Връзка")},
        {QStringLiteral("lblstrDissconnect"), QStringLiteral("Прекъсване")},
    };

    void AddToLog(const QString &code, qint64, const QString &device) override
    {
        calls << QStringLiteral("log ") + code + device;
    }
    void parseSMS(const QString &phone, const QString &sms) override
    {
        calls << QStringLiteral("parseSMS ") + phone + u'|' + sms;
        if (!parseFailure.isEmpty())
            throw VarnelError(std::exchange(parseFailure, QString()));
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
    QString holderText(const QString &name) const override { return holders.value(name); }
    void showError(const QString &message) override
    {
        calls << QStringLiteral("error ") + message;
    }
    void setPlayCaption(const QString &caption) override
    {
        calls << QStringLiteral("caption ") + caption;
    }
    void setPlayImage(int image) override
    {
        calls << QStringLiteral("image ") + QString::number(image);
    }
    void fitLogColumn() override { calls << QStringLiteral("fit log"); }

    // The dispatcher's send path and trace, when no link is under test.
    bool SendDataToModem(const QString &s) override
    {
        calls << QStringLiteral("send ") + s;
        return true;
    }
    void TraceWrite(const QString &s) override { calls << QStringLiteral("trace ") + s; }
    void flush() override { calls << QStringLiteral("flush"); }
};
