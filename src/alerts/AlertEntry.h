#pragma once

#include "alerts/AlertKind.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One line of an alert: a device (name, phone) and when, or the operator's message text, or
// for the link how long it was gone.
struct AlertItem
{
    static constexpr qsizetype kMaxName = 200;
    static constexpr qsizetype kMaxText = 2000;

    QString name;
    QString phone;
    QString text;
    qint64 time = 0;    // Unix time, as the console shows times
    qint64 seconds = 0; // a duration, for the link's return

    friend bool operator==(const AlertItem &, const AlertItem &) = default;
};

// The counts of a periodic test, for its message.
struct AlertTestFacts
{
    qint64 start = 0;
    qint64 end = 0;
    int tested = 0;
    int passed = 0;
    int failed = 0;

    friend bool operator==(const AlertTestFacts &, const AlertTestFacts &) = default;
};

// One message waiting in the outbox: what it is about, never the rendered text, so that it is
// worded in the language in force when it goes out. Its id makes the Message-ID, the same at
// every attempt, so a receiver can drop a copy delivered twice.
struct AlertEntry
{
    static constexpr qsizetype kMaxItems = 500;
    static constexpr qint64 kMaxFileBytes = 2 << 20;

    QString id;
    AlertKind kind = AlertKind::Test;
    qint64 createdMs = 0; // milliseconds since the epoch (UTC): the message's Date
    qint64 dueMs = 0;     // not sent before: the end of its batch window
    bool overdueReported = false;
    int more = 0; // items merged away beyond kMaxItems
    AlertTestFacts facts;
    QList<AlertItem> items;

    // Appends, counting what passes kMaxItems in more.
    void addItem(const AlertItem &item);
    QByteArray toJson() const;
    // Nothing when the bytes are not an entry this program wrote; texts are cut to bounds.
    static std::optional<AlertEntry> fromJson(const QByteArray &bytes);

    friend bool operator==(const AlertEntry &, const AlertEntry &) = default;
};
