#pragma once

#include <QString>

// What the console tells about its site as a whole: filled by the console from its parts,
// published by SitePublisher whenever it differs from what was published last. The number of
// devices is not here: the publisher counts them in the Device table it publishes anyway.
struct SiteState
{
    enum class Link { Disconnected, Connected, Lost };

    Link link = Link::Disconnected;
    QString gsmStatus;     // the controller's GSM status as the main window words it, for people
    bool gsmReady = false; // the same for machines: the link is open and GSM is ready
    int gsmStatusCode = 0; // the status byte of the controller's last status report
    int rssi = -1;         // the signal as the controller reports it; -1 while unknown
    int commProblems = 0;
    int batteryProblems = 0;
    qint64 lastTest = 0; // Unix time; 0 while none
    qint64 nextTest = 0;
    bool testing = false;
    // Since when no lamp has been supervised (Unix time; 0 while supervised), and why.
    qint64 supervisionLostSince = 0;
    QString supervisionLostReason;

    bool operator==(const SiteState &) const = default;
};
