#pragma once

#include <QList>
#include <QString>

// How a periodic test went, handed on when it ends.
struct TestSummary
{
    struct Failure
    {
        QString name;
        QString phone;
    };

    qint64 start = 0; // Unix times
    qint64 end = 0;
    int tested = 0;
    int passed = 0;
    // Stopped before every device was called: at shutdown the test stays due, after the
    // operator's stop the next one is scheduled as after a whole test.
    bool cutShort = false;
    QList<Failure> failures;

    int failed() const { return int(failures.size()); }
};
