/*
 * Converts an outbox entry to and from compact JSON and caps its item list. toJson writes every
 * field, with times and durations as JSON numbers. fromJson rejects oversized input, malformed
 * JSON, an unknown kind or a bad id, then reads the rest leniently: missing or mistyped numbers
 * become 0, counts out of int range become 0, and texts are cut to their bounds. Items are
 * re-added through addItem, so a file with more than kMaxItems items still loads, and the excess
 * is counted in more.
 */
#include "alerts/AlertEntry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString bounded(const QJsonValue &value, qsizetype max)
{
    // A non-string value reads as empty; left keeps at most max UTF-16 units.
    return value.toString().left(max);
}

qint64 integer(const QJsonValue &value)
{
    // JSON numbers are doubles; a missing or non-numeric value reads as 0, and any fraction is cut
    // toward zero.
    return qint64(value.toDouble());
}

int count(const QJsonValue &value)
{
    const qint64 n = integer(value);
    // Out-of-range values read as 0 rather than being clamped: -5 gives 0, and so does 3e9.
    return n < 0 || n > std::numeric_limits<int>::max() ? 0 : int(n);
}

// An id must be 1 to 64 ASCII letters, digits or hyphens, because it becomes both a file name and
// part of the Message-ID header.
bool validId(const QString &id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (QChar c : id) {
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-')))
            return false;
    }
    return true;
}

} // namespace

void AlertEntry::addItem(const AlertItem &item)
{
    // Once kMaxItems (500) items are held, further items only raise more, which stops at the int
    // maximum instead of overflowing.
    if (items.size() < kMaxItems)
        items.append(item);
    else if (more < std::numeric_limits<int>::max())
        ++more;
}

QByteArray AlertEntry::toJson() const
{
    QJsonArray list;
    for (const AlertItem &item : items) {
        list.append(QJsonObject{{u"name"_s, item.name},
                                {u"phone"_s, item.phone},
                                {u"text"_s, item.text},
                                {u"time"_s, double(item.time)},
                                {u"seconds"_s, double(item.seconds)}});
    }
    const QJsonObject object{
        {u"id"_s, id},
        {u"kind"_s, AlertKinds::name(kind)},
        {u"created"_s, double(createdMs)},
        {u"due"_s, double(dueMs)},
        {u"overdueReported"_s, overdueReported},
        {u"more"_s, more},
        {u"start"_s, double(facts.start)},
        {u"end"_s, double(facts.end)},
        {u"tested"_s, facts.tested},
        {u"passed"_s, facts.passed},
        {u"failed"_s, facts.failed},
        {u"items"_s, list},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AlertEntry> AlertEntry::fromJson(const QByteArray &bytes)
{
    // Size is checked before parsing, so an oversized file is never parsed.
    if (bytes.size() > kMaxFileBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const std::optional<AlertKind> kind = AlertKinds::fromName(o.value(u"kind"_s).toString());
    AlertEntry entry;
    entry.id = o.value(u"id"_s).toString();
    if (!kind || !validId(entry.id))
        return std::nullopt;
    entry.kind = *kind;
    entry.createdMs = integer(o.value(u"created"_s));
    entry.dueMs = integer(o.value(u"due"_s));
    entry.overdueReported = o.value(u"overdueReported"_s).toBool();
    entry.more = count(o.value(u"more"_s));
    // Facts are read for every kind; only TestFailed messages show them.
    entry.facts = {integer(o.value(u"start"_s)), integer(o.value(u"end"_s)),
                   count(o.value(u"tested"_s)), count(o.value(u"passed"_s)),
                   count(o.value(u"failed"_s))};
    for (const QJsonValue &value : o.value(u"items"_s).toArray()) {
        const QJsonObject item = value.toObject();
        entry.addItem({bounded(item.value(u"name"_s), AlertItem::kMaxName),
                       bounded(item.value(u"phone"_s), AlertItem::kMaxName),
                       bounded(item.value(u"text"_s), AlertItem::kMaxText),
                       integer(item.value(u"time"_s)), integer(item.value(u"seconds"_s))});
    }
    return entry;
}
