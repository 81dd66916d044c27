#include "supervision/SupervisionTimer.h"

#include "config/Settings.h"

SupervisionTimer::SupervisionTimer(const Settings &settings)
    : m_settings(settings)
{
}

bool SupervisionTimer::supervisionEnabled() const
{
    return m_settings.supervision;
}

int SupervisionTimer::supervisionPeriod() const
{
    return int(m_settings.supervisionTime());
}
