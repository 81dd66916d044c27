/*
 * Keeps the queue of waiting alert messages as one file per entry in the folder, with an index in
 * m_held kept oldest first. load takes in what is on disk; add grows an open batched entry of the
 * same kind or writes a new one, then merges the oldest same-kind pairs while the count or byte
 * total is over its bound. A sender calls claimNext to hold an entry, then remove after delivery
 * or release to try it later. Public methods take m_mutex, and the helpers ending in Locked expect
 * it held.
 */
#include "alerts/AlertOutbox.h"

#include "common/PrivateFiles.h"
#include "storage/DiskSync.h"
#include "storage/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool olderThan(const AlertEntry &a, const AlertEntry &b)
{
    // Ties in creation time are broken by id, so distinct entries always have a definite order.
    return a.createdMs != b.createdMs ? a.createdMs < b.createdMs : a.id < b.id;
}

} // namespace

AlertOutbox::AlertOutbox(const QString &folder, qint64 batchWindowMs, int maxMessages,
                         qint64 maxBytes)
    : m_folder(folder)
    , m_windowMs(batchWindowMs)
    , m_maxMessages(maxMessages)
    , m_maxBytes(maxBytes)
{
}

QString AlertOutbox::fileOf(const QString &id) const
{
    return QDir(m_folder).filePath(id + kSuffix);
}

QStringList AlertOutbox::load()
{
    QMutexLocker lock(&m_mutex);
    QStringList damaged;
    const QDir dir(m_folder);
    const QStringList names = dir.entryList(QStringList{u"*"_s + kSuffix},
                                            QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        std::optional<AlertEntry> entry;
        if (file.open(QIODevice::ReadOnly) && file.size() <= AlertEntry::kMaxFileBytes)
            entry = AlertEntry::fromJson(file.readAll());
        file.close();
        // A second file carrying an id already loaded counts as damaged, so each id appears at
        // most once in the index.
        const bool known = entry && std::any_of(m_held.cbegin(), m_held.cend(), [&](const Held &h) {
                               return h.entry.id == entry->id;
                           });
        // A file is also damaged when its name does not match the id inside, for example "a.alert"
        // holding id "b".
        if (!entry || known || name != entry->id + kSuffix) {
            QFile::rename(file.fileName(), file.fileName() + u".damaged"_s);
            damaged.append(file.fileName());
            continue;
        }
        // Loaded entries start unclaimed, so an attempt cut short in an earlier run is made again.
        m_held.append({*entry, file.size(), false});
    }
    // Sorting afterwards gives the oldest-first order that claimNext and mergeOldestLocked rely
    // on.
    std::sort(m_held.begin(), m_held.end(),
              [](const Held &a, const Held &b) { return olderThan(a.entry, b.entry); });
    return damaged;
}

QString AlertOutbox::newId(qint64 nowMs)
{
    // Sorts by creation; the random part keeps ids of two runs (or two consoles) apart.
    const QString random = QUuid::createUuid().toString(QUuid::Id128).left(12);
    // With nowMs 42 and sequence 1 this gives "0000000000042-000001-" followed by the first 12
    // characters of a random UUID. The sequence wraps every million ids.
    return u"%1-%2-%3"_s.arg(nowMs, 13, 10, QChar(u'0'))
        .arg(++m_sequence % 1000000, 6, 10, QChar(u'0'))
        .arg(random);
}

QString AlertOutbox::add(AlertKind kind, const QList<AlertItem> &items, const AlertTestFacts &facts,
                         qint64 nowMs)
{
    QMutexLocker lock(&m_mutex);
    if (AlertKinds::batched(kind)) {
        for (Held &h : m_held) {
            // Only an unclaimed entry of the same kind whose window is still open takes the new
            // items. The grown copy keeps its id, createdMs and dueMs, so the first alert's window
            // decides when the message is sent.
            if (h.entry.kind == kind && !h.claimed && h.entry.dueMs > nowMs) {
                AlertEntry grown = h.entry;
                for (const AlertItem &item : items)
                    grown.addItem(item);
                return storeLocked(grown);
            }
        }
    }
    AlertEntry entry;
    entry.id = newId(nowMs);
    entry.kind = kind;
    entry.createdMs = nowMs;
    // Batched kinds wait one window (60000 ms by default) so that later alerts can join them;
    // other kinds are due at once.
    entry.dueMs = AlertKinds::batched(kind) ? nowMs + m_windowMs : nowMs;
    entry.facts = facts;
    for (const AlertItem &item : items)
        entry.addItem(item);
    const QString reason = storeLocked(entry);
    enforceBoundsLocked();
    return reason;
}

QString AlertOutbox::storeLocked(const AlertEntry &entry)
{
    const QByteArray bytes = entry.toJson();
    QString reason;
    if (!PrivateFiles::makeFolder(m_folder))
        reason = u"Cannot create folder %1"_s.arg(m_folder);
    else
        reason = FileReplace::tryReplace(fileOf(entry.id), bytes);
    // The index is updated whatever the write returned, so the alert stays queued for this run
    // even when its file could not be written.
    auto it = std::find_if(m_held.begin(), m_held.end(),
                           [&](const Held &h) { return h.entry.id == entry.id; });
    if (it != m_held.end()) {
        it->entry = entry;
        it->bytes = bytes.size();
    } else {
        // upper_bound places the entry after any equal key, which keeps the index oldest first.
        auto at = std::upper_bound(
            m_held.begin(), m_held.end(), entry,
            [](const AlertEntry &e, const Held &h) { return olderThan(e, h.entry); });
        m_held.insert(at, {entry, bytes.size(), false});
    }
    return reason;
}

void AlertOutbox::enforceBoundsLocked()
{
    // The loop ends when no pair can be merged or a merge cannot be stored, so the bounds can stay
    // exceeded.
    while (m_held.size() > m_maxMessages || totalBytesLocked() > m_maxBytes) {
        if (!mergeOldestLocked())
            return;
    }
}

bool AlertOutbox::mergeOldestLocked()
{
    // The oldest kind that has two messages nobody is sending: they become one, listing what
    // fits and counting the rest.
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (m_held[i].claimed)
            continue;
        for (qsizetype j = i + 1; j < m_held.size(); ++j) {
            if (m_held[j].claimed || m_held[j].entry.kind != m_held[i].entry.kind)
                continue;
            AlertEntry merged = m_held[i].entry;
            const AlertEntry &later = m_held[j].entry;
            // The merged entry gets a new id and is written before both old files are removed. If
            // the program stops in between, copies remain on disk, but the alerts are not lost.
            merged.id = newId(merged.createdMs);
            // The merged entry becomes due when the earlier one does, counts as reported only if
            // both were, and takes the later test's facts.
            merged.dueMs = std::min(merged.dueMs, later.dueMs);
            merged.overdueReported = merged.overdueReported && later.overdueReported;
            merged.more += later.more;
            if (later.kind == AlertKind::TestFailed)
                merged.facts = later.facts;
            for (const AlertItem &item : later.items)
                merged.addItem(item);
            const QString first = m_held[i].entry.id;
            const QString second = later.id;
            if (!storeLocked(merged).isEmpty())
                return false;
            for (const QString &id : {first, second}) {
                QFile::remove(fileOf(id));
                m_held.removeIf([&](const Held &h) { return h.entry.id == id; });
            }
            DiskSync::syncFolderOf(fileOf(merged.id));
            return true;
        }
    }
    return false;
}

std::optional<AlertEntry> AlertOutbox::claimNext(qint64 nowMs, std::optional<AlertKind> only)
{
    QMutexLocker lock(&m_mutex);
    for (Held &h : m_held) {
        // The index is kept oldest first, so the first match is the oldest due entry.
        if (!h.claimed && h.entry.dueMs <= nowMs && (!only || h.entry.kind == *only)) {
            h.claimed = true;
            return h.entry;
        }
    }
    return std::nullopt;
}

void AlertOutbox::release(const QString &id)
{
    QMutexLocker lock(&m_mutex);
    for (Held &h : m_held) {
        if (h.entry.id == id)
            h.claimed = false;
    }
}

QString AlertOutbox::remove(const QString &id)
{
    QMutexLocker lock(&m_mutex);
    const QString fileName = fileOf(id);
    QFile file(fileName);
    QString reason;
    // A file that no longer exists counts as removed.
    if (file.exists() && !file.remove())
        reason = file.errorString();
    else
        DiskSync::syncFolderOf(fileName);
    // Gone from this run's queue even when the file stayed: it was delivered.
    m_held.removeIf([&](const Held &h) { return h.entry.id == id; });
    return reason;
}

std::optional<qint64> AlertOutbox::nextDueMs() const
{
    QMutexLocker lock(&m_mutex);
    std::optional<qint64> next;
    for (const Held &h : m_held) {
        // Claimed entries are left out; the smallest dueMs may already be in the past, which means
        // a message is due now.
        if (!h.claimed && (!next || h.entry.dueMs < *next))
            next = h.entry.dueMs;
    }
    return next;
}

QList<AlertEntry> AlertOutbox::takeOverdue(qint64 nowMs, qint64 ageMs)
{
    QMutexLocker lock(&m_mutex);
    QList<AlertEntry> overdue;
    for (const Held &h : std::as_const(m_held)) {
        // Age is counted from createdMs, not dueMs. The reported mark is stored, so each entry is
        // returned only once, even across runs.
        if (!h.entry.overdueReported && nowMs - h.entry.createdMs >= ageMs)
            overdue.append(h.entry);
    }
    for (AlertEntry entry : std::as_const(overdue)) {
        entry.overdueReported = true;
        storeLocked(entry);
    }
    return overdue;
}

int AlertOutbox::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_held.size());
}

qint64 AlertOutbox::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return totalBytesLocked();
}

qint64 AlertOutbox::totalBytesLocked() const
{
    qint64 total = 0;
    for (const Held &h : m_held)
        total += h.bytes;
    return total;
}

QList<AlertEntry> AlertOutbox::entries() const
{
    QMutexLocker lock(&m_mutex);
    QList<AlertEntry> all;
    for (const Held &h : m_held)
        all.append(h.entry);
    return all;
}
