/*
 * One process-wide source of held texts sits behind a read-write lock: Installed swaps its source
 * in under the write lock and keeps the one it displaced, ofHolder calls the current source under
 * the read lock, and text() falls back to the built-in string whenever that answer is empty.
 */
#include "common/HeldText.h"

#include <QReadWriteLock>

#include <utility>

namespace {

struct InstalledSource
{
    QReadWriteLock lock;
    HeldText::Installed::Source source;
};

InstalledSource &installed()
{
    static InstalledSource one;
    return one;
}

} // namespace

QString HeldText::text() const
{
    const QString held = ofHolder(holder);
    return held.isEmpty() ? QString::fromUtf16(fallback) : held;
}

QString HeldText::ofHolder(QStringView holderName)
{
    InstalledSource &one = installed();
    // Held while the source runs, so that its holders cannot go away under a worker's read.
    const QReadLocker lock(&one.lock);
    return one.source ? one.source(holderName) : QString();
}

HeldText::Installed::Installed(Source source)
{
    InstalledSource &one = installed();
    const QWriteLocker lock(&one.lock);
    m_previous = std::exchange(one.source, std::move(source));
}

HeldText::Installed::~Installed()
{
    InstalledSource &one = installed();
    const QWriteLocker lock(&one.lock);
    one.source = std::move(m_previous);
}
