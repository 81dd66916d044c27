#pragma once

#include <QString>

// What the link and the packet dispatcher need from the rest of the console: the Event log,
// SMS handling, the periodic test's answer flags, the supervision poll, the message holders and
// the operator's error box. The main window implements it; each call happens on the GUI thread.
class ModemHost
{
public:
    virtual ~ModemHost() = default;

    // Records one Event log entry ("104", "105", ...); deviceText is empty for link events.
    virtual void AddToLog(const QString &code, qint64 time, const QString &deviceText) = 0;
    // Hands one received SMS to event handling; phone as the controller sent it.
    virtual void parseSMS(const QString &phone, const QString &sms) = 0;

    // Answer flags of the pending test call.
    virtual void setTestOk() = 0;
    virtual void setEndTest() = 0;

    // The supervision poll: cbSupervision, the whole part of edSupervision, and its timer.
    virtual bool supervisionEnabled() const = 0;
    virtual int supervisionPeriod() const = 0;
    virtual void stopSupervisionTimer() = 0;
    virtual void startSupervisionTimer(int intervalMs) = 0;

    // Current text of a message holder (lblstrPort, lblstrNotFound, lblstrReady, ...).
    virtual QString holderText(const QString &name) const = 0;
    // An error box with one OK button; also the general report of a failed packet.
    virtual void showError(const QString &message) = 0;

    // The connect button and the Event log window, as the connect sequence updates them.
    virtual void setPlayCaption(const QString &caption) = 0;
    virtual void setPlayImage(int image) = 0;
    virtual void fitLogColumn() = 0;
};
