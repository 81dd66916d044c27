#pragma once

#include <QString>

// Where a running periodic test stands, published as it goes: the device being called (row n
// of N), the results so far and how long the pending call may still take.
struct TestProgress
{
    int position = 0; // row of the Device table, 1..total
    int total = 0;
    QString name;
    QString phone;
    int passed = 0;
    int failed = 0;
    // The whole wait of the call just sent; 0 while no call is pending.
    int callWaitMs = 0;
    // Of the failed, those whose call got no answer at all (the rest answered with a fault).
    int noAnswer = 0;
};
