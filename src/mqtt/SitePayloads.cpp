/*
 * Builds the compact JSON payloads for presence, site state, events and devices. Each builder
 * fills a QJsonObject and serialises it through compact. Times are converted to ISO 8601 carrying
 * the local offset in force at that moment; a zero or unreadable time becomes an empty string
 * rather than a missing key.
 */
#include "mqtt/SitePayloads.h"

#include "common/UnixTime.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace SitePayloads {

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Disconnected, and any value the switch does not name, both give "disconnected".
QString linkText(SiteState::Link link)
{
    switch (link) {
    case SiteState::Link::Connected:
        return u"connected"_s;
    case SiteState::Link::Lost:
        return u"lost"_s;
    case SiteState::Link::Disconnected:
        break;
    }
    return u"disconnected"_s;
}

} // namespace

QString isoTime(qint64 unixTime)
{
    // Zero means no time at all and gives empty text.
    if (unixTime == 0)
        return {};
    // The wall-clock fields read as local time give the offset that was in force then.
    const QDateTime wall = UnixTime::toLocal(unixTime);
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    // An invalid local date-time gives empty text rather than a malformed string.
    if (!local.isValid())
        return {};
    // Written with its offset; local time alone would be written without one.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QString isoTime(QStringView tableDate)
{
    const std::optional<qint64> time = UnixTime::fromTableFormat(tableDate);
    return time ? isoTime(*time) : QString();
}

QByteArray online(bool online)
{
    // Bare JSON literals rather than an object, as published on the online topic and in the last
    // will.
    return online ? "true"_ba : "false"_ba;
}

QByteArray state(const SiteState &state, int devices)
{
    // An rssi below zero is published as JSON null. Unset times go through isoTime and so become
    // empty strings, keeping every key present.
    return compact({
        {u"link"_s, linkText(state.link)},
        {u"gsm_status"_s, state.gsmStatus},
        {u"gsm_ready"_s, state.gsmReady},
        {u"gsm_status_code"_s, state.gsmStatusCode},
        {u"rssi"_s, state.rssi < 0 ? QJsonValue() : QJsonValue(state.rssi)},
        {u"devices"_s, devices},
        {u"comm_problems"_s, state.commProblems},
        {u"battery_problems"_s, state.batteryProblems},
        {u"last_test"_s, isoTime(state.lastTest)},
        {u"next_test"_s, isoTime(state.nextTest)},
        {u"testing"_s, state.testing},
        {u"supervision_lost_since"_s, isoTime(state.supervisionLostSince)},
        {u"supervision_lost_reason"_s, state.supervisionLostReason},
    });
}

QByteArray event(const Event &event)
{
    // The event's date is held in table format, so it is parsed back to a Unix time first; an
    // unreadable date gives an empty time.
    return compact({
        {u"time"_s, isoTime(QStringView(event.date))},
        {u"code"_s, event.code},
        {u"text"_s, event.text},
        {u"device"_s, event.device},
        {u"phone"_s, event.phone},
    });
}

QByteArray device(const Device &device)
{
    // failedTest holds a time, so any positive value means the last test failed; last_result_time
    // is that time, and empty otherwise. battery_low is true for any non-zero lowBattery, and an
    // empty fault state is published as "none".
    const bool failed = device.failedTest > 0;
    return compact({
        {u"name"_s, device.name},
        {u"phone"_s, device.phone},
        {u"comm_problem"_s, failed},
        {u"battery_low"_s, device.lowBattery != 0},
        {u"last_result"_s, failed ? u"failed"_s : u"ok"_s},
        {u"last_result_time"_s, failed ? isoTime(device.failedTest) : QString()},
        {u"fault_state"_s, device.faultState.isEmpty() ? u"none"_s : device.faultState},
        {u"fault_note"_s, device.faultNote},
    });
}

} // namespace SitePayloads
