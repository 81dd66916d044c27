#pragma once

#include "modem/ModemRoles.h"

#include <QObject>
#include <QTimer>

class ModemLink;
class OperatorChannel;
class Settings;

// The supervision poll: while the port is open it asks the controller for its status every
// period. Its period and switch come from the settings; the connect sequence restarts it and
// the controller's "S" makes the same setting count minutes. Nothing else touches its timer.
class SupervisionTimer final : public QObject, public SupervisionPoll
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupervisionTimer)

public:
    SupervisionTimer(const Settings &settings, ModemLink &link, OperatorChannel &operatorChannel,
                     QObject *parent = nullptr);

    // Start-up: the first poll comes after firstMs, whatever the settings say.
    void start(int firstMs);
    // Shutdown.
    void stop();
    // The settings window's OK: the period in whole seconds, running or not as set.
    void applySettings();

    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

    void pauseForConnect() override;
    void resumeAfterConnect() override;
    void countInMinutes() override;

    void SupervisionTimerTimer();

private:
    // The period as set, in units of unitMs.
    int periodMs(qint64 unitMs) const;

    const Settings &m_settings;
    ModemLink &m_link;
    OperatorChannel &m_operator;
    QTimer m_timer;
};
