#pragma once

#include "modem/ModemRoles.h"

#include <QTimer>

class Settings;

// The supervision poll's timer and the settings that rule it. Its timeout asks the
// controller for its status; the link and the dispatcher restart it as the controller's
// answers and the connect sequence require.
class SupervisionTimer final : public SupervisionPoll
{
public:
    explicit SupervisionTimer(const Settings &settings);

    bool supervisionEnabled() const override;
    int supervisionPeriod() const override;
    void stopSupervisionTimer() override { m_timer.stop(); }
    void startSupervisionTimer(int intervalMs) override { m_timer.start(intervalMs); }

    QTimer &timer() { return m_timer; }
    const QTimer &timer() const { return m_timer; }

private:
    const Settings &m_settings;
    QTimer m_timer;
};
