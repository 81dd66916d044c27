#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// How a periodic test went, handed on when it ends.
struct TestSummary
{
    struct Device
    {
        QString name;
        QString phone;
    };
    struct Failure
    {
        QString name;
        QString phone;
        // The controller answered the call with a fault ("E" without success); otherwise no
        // answer came within the call's wait. The Event log records both as the same failure.
        bool faultAnswered = false;
    };

    qint64 start = 0; // Unix times
    qint64 end = 0;
    int tested = 0;
    int passed = 0;
    // Stopped before every device was called: at shutdown the test stays due, after the
    // operator's stop the next one is scheduled as after a whole test.
    bool cutShort = false;
    QList<Failure> failures;
    // Cut short: the devices with a phone that were not called, or whose call was under way, in
    // Device table order.
    QList<Device> untested;

    int failed() const { return int(failures.size()); }
    int noAnswer() const
    {
        return int(std::count_if(failures.cbegin(), failures.cend(),
                                 [](const Failure &f) { return !f.faultAnswered; }));
    }
};
