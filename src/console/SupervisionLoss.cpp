/*
 * Tracks a loss of supervision across runs. update, called at each tick with the port and GSM
 * state, starts a loss at the clock's current time and picks its reason. It announces the loss
 * once it has lasted the given minutes, and ends it when the port is open and GSM is ready. Each
 * new start, change of reason or announcement is written through store as one line in a file, and
 * the file is removed when the loss ends. load reads that line back at start-up, so the count goes
 * on. A failed write or removal is signalled once for each distinct reason.
 */
#include "console/SupervisionLoss.h"

#include "common/Clock.h"
#include "storage/FileReplace.h"

#include <QDir>
#include <QFile>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The reasons whose names load matches against the file's second field.
constexpr std::array kReasons{SupervisionLoss::Reason::PortGone,
                              SupervisionLoss::Reason::NeverThere,
                              SupervisionLoss::Reason::NotReady};

} // namespace

SupervisionLoss::SupervisionLoss(const QString &dataDir, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_path(QDir(dataDir).filePath(kFileName.toString()))
    , m_clock(clock)
{
}

QString SupervisionLoss::nameOf(Reason reason)
{
    switch (reason) {
    case Reason::PortGone:
        return u"port_gone"_s;
    case Reason::NotReady:
        return u"not_ready"_s;
    case Reason::NeverThere:
        break;
    }
    // NeverThere falls through to here, as does any value outside the cases.
    return u"never_there"_s;
}

void SupervisionLoss::load()
{
    // "<Unix time> <reason> <announced>"; anything else is no loss that can be trusted.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // At most 128 bytes are read. simplified collapses the spaces and drops the newline, so "500
    // port_gone 1\n" gives three fields.
    const QStringList fields = QString::fromLatin1(file.read(128)).simplified().split(u' ');
    if (fields.size() != 3)
        return;
    bool number = false;
    const qint64 since = fields[0].toLongLong(&number);
    // Zero means no loss, so a zero or negative time is refused.
    if (!number || since <= 0)
        return;
    for (const Reason reason : kReasons) {
        // A reason name that matches none leaves the state untouched.
        if (nameOf(reason) == fields[1]) {
            m_since = since;
            m_reason = reason;
            // Any third field other than "1" reads as not announced.
            m_announced = fields[2] == u"1"_s;
        }
    }
}

void SupervisionLoss::update(bool portOpen, bool gsmReady, int minutes)
{
    const qint64 now = m_clock.now();
    // Once the port is seen open in this run, this stays true.
    m_seenOpen = m_seenOpen || portOpen;
    if (portOpen && gsmReady) {
        if (!isLost())
            return;
        // m_since is cleared before store, so store removes the file; back is emitted only when
        // the loss was announced.
        const qint64 since = std::exchange(m_since, 0);
        store();
        if (std::exchange(m_announced, false))
            emit back(since, now);
        return;
    }
    // A loss carried over from the run before keeps its reason until this run sees the port.
    const Reason reason = portOpen     ? Reason::NotReady
                          : m_seenOpen ? Reason::PortGone
                          : isLost()   ? m_reason
                                       : Reason::NeverThere;
    // Nothing is written while the same loss goes on with the same reason and is not yet due.
    const bool changed = !isLost() || reason != m_reason;
    if (!isLost())
        m_since = now;
    m_reason = reason;
    // The clock counts in seconds. For example, with minutes 10 and a loss since 1000, the loss is
    // due at now 1600, since 600 >= 600.
    const bool due = !m_announced && now - m_since >= qint64(minutes) * 60;
    if (due)
        m_announced = true;
    if (changed || due)
        store();
    if (due)
        emit lost(m_since, m_reason);
}

void SupervisionLoss::store()
{
    QString reason;
    if (!isLost()) {
        // A failed remove of a file that is no longer there counts as success.
        if (!QFile::remove(m_path) && QFile::exists(m_path))
            reason = u"cannot remove "_s + m_path;
    } else {
        reason = FileReplace::tryReplace(m_path, QString::number(m_since).toLatin1() + ' ' +
                                                     nameOf(m_reason).toLatin1() + ' ' +
                                                     (m_announced ? '1' : '0') + '\n');
    }
    if (reason.isEmpty()) {
        m_lastFailure.clear();
        return;
    }
    // The same failure as last time is not signalled again; a success clears it, so it can be
    // signalled again later.
    if (reason != std::exchange(m_lastFailure, reason))
        emit failed(reason);
}
