#pragma once

#include "alerts/AlertCenter.h"
#include "modem/ModemLink.h"
#include "registration/ClientRegistration.h"
#include "supervision/PeriodicTest.h"

// The console's timings; tests shorten them.
struct ConsoleIntervals
{
    int systemTickMs = 1000;
    int firstSupervisionMs = 60000;
    int firstBackupMs = 1000;
    int backupMs = 86400000;
    // A burst of log entries, or of battery marks, reaches the disk once, this long after the
    // first of them.
    int logSaveDelayMs = 2000;
    int callWaitMs = PeriodicTest::kCallWaitMs;
    int registrationPollMs = ClientRegistration::kPollInterval;
    ModemLink::Timing link;
    AlertCenter::Timing alerts;
};
