#pragma once

#include "alerts/AlertEntry.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

// The outbox: one file per waiting message in a folder of the program's data, each written
// atomically and synced before anyone counts on it, removed only once a server accepted it.
// It is bounded: past kMaxMessages or kMaxBytes the oldest messages of a kind are merged into
// one that counts what it could not list. Workers call it from their threads: the one that
// writes new alerts and the one that delivers them.
class AlertOutbox final
{
    Q_DISABLE_COPY_MOVE(AlertOutbox)

public:
    static constexpr int kMaxMessages = 1000;
    static constexpr qint64 kMaxBytes = 10 << 20;
    static constexpr qint64 kBatchWindowMs = 60000;
    static constexpr QLatin1StringView kSuffix{".alert"};

    explicit AlertOutbox(const QString &folder, qint64 batchWindowMs = kBatchWindowMs,
                         int maxMessages = kMaxMessages, qint64 maxBytes = kMaxBytes);

    const QString &folder() const { return m_folder; }

    // Takes in what earlier runs left. A file that is no entry is renamed "<name>.damaged" and
    // named in the answer, so that it is neither lost nor read again.
    QStringList load();

    // Files items under kind: into the open message of its kind while its batch window lasts,
    // else into a new one. Empty when written; otherwise the system's reason, and the alert
    // stays in this run's queue all the same.
    QString add(AlertKind kind, const QList<AlertItem> &items, const AlertTestFacts &facts,
                qint64 nowMs);

    // The oldest message due at nowMs that no attempt holds (of kind only, when given); it is
    // held until remove or release.
    std::optional<AlertEntry> claimNext(qint64 nowMs, std::optional<AlertKind> only = std::nullopt);
    void release(const QString &id);
    // After the server accepted it. Empty when done, else the system's reason.
    QString remove(const QString &id);
    // When the next message falls due; nothing while none waits unheld.
    std::optional<qint64> nextDueMs() const;
    // Messages waiting longer than ageMs and not yet reported so; they are marked reported.
    QList<AlertEntry> takeOverdue(qint64 nowMs, qint64 ageMs);

    int count() const;
    qint64 bytes() const;
    QList<AlertEntry> entries() const;

private:
    struct Held
    {
        AlertEntry entry;
        qint64 bytes = 0;
        bool claimed = false;
    };

    QString fileOf(const QString &id) const;
    // Writes entry and keeps it in the index in created order.
    QString storeLocked(const AlertEntry &entry);
    QString newId(qint64 nowMs);
    void enforceBoundsLocked();
    bool mergeOldestLocked();
    qint64 totalBytesLocked() const;

    QString m_folder;
    qint64 m_windowMs;
    int m_maxMessages;
    qint64 m_maxBytes;
    mutable QMutex m_mutex;
    QList<Held> m_held; // oldest first
    quint32 m_sequence = 0;
};
