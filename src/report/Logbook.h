#pragma once

#include "report/ReportPeriod.h"

#include <QList>
#include <QString>

// What a logbook report says, derived from the Event log's codes and the device tables; the
// writers only lay it out.
struct Logbook
{
    enum class Result { None, Passed, Failed };

    struct Totals
    {
        int devices = 0;
        int testsRun = 0;
        int testsAllPassed = 0;
        int failingNow = 0;
        int lowBatteryNow = 0;
    };

    // One periodic test, from its start entry.
    struct TestRun
    {
        qint64 start = 0;
        int passed = 0;
        int failed = 0;
    };

    struct BatteryMonth
    {
        int year = 0;
        int month = 0;
        int low = 0;
        int restored = 0;
    };

    struct Device
    {
        QString number; // empty for a name the log knows but the tables no longer hold
        QString name;
        QString phone;
        int tests = 0;
        int passed = 0;
        int failed = 0;
        Result lastResult = Result::None;
        qint64 lastResultAt = 0;
        int lowBatteryEvents = 0;
        qint64 failingSince = 0;    // 0: not failing now
        qint64 lowBatterySince = 0; // 0: battery fine now
        qint64 registeredAt = 0;    // 0: not registered within the period
    };

    // A fault or a link event; index into the event-code table.
    struct Event
    {
        qint64 at = 0;
        int code = 0;
        QString device;
        // For a fault, the last that a person recorded about it (the action taken, or the note
        // or reason where no action was); empty where nothing was.
        QString action{};
        qint64 actedAt = 0;
        QString actedBy{};
    };

    QString site;
    ReportPeriod period;
    qint64 madeAt = 0;
    Totals totals;
    QList<TestRun> tests;        // oldest first
    QList<BatteryMonth> battery; // every month of the period, oldest first
    QList<Device> devices;       // failing devices first, then in table order
    QList<Event> events;         // oldest first
    QList<Event> faults;         // the events that ask for follow-up, oldest first
    // The journal beside "Log.dbt" held entries but extends another "Log.dbt", so they were left
    // out (a whole-log save most likely took them in while the report was read).
    bool journalIgnored = false;
};
