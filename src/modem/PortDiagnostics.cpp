/*
 * Records the link's traffic and events in memory and writes both to the working directory. sent
 * and received append bytes with one direction mark per byte, and event stamps each line with the
 * clock's time. Nothing is recorded until startTrace or startLog, and notes that arrive before a
 * log starts are held and replayed by startLog. Both buffers grow to twice their limit before
 * being cut back, and the text builders emit only the newest limit's worth.
 */
#include "modem/PortDiagnostics.h"

#include "common/Clock.h"
#include "common/UnixTime.h"
#include "storage/FileReplace.h"

#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

void appendEscaped(QByteArray &out, char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Backslash is escaped as well, so a literal "\x" in the data cannot pass for an escape; byte
    // 0x02 becomes \x02 and '\' becomes \x5C.
    if (u >= 0x20 && u < 0x7F && c != '\\') {
        out += c;
    } else {
        out += "\\x";
        out += QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
    }
}

// The last path component, or nothing when that names no file of its own.
QString plainFileName(const QString &name)
{
    const QString file = QFileInfo(name).fileName();
    // For example, "../x/APRO.TRC" gives "APRO.TRC", while ".." gives empty.
    return file == u"." || file == u".." ? QString() : file;
}

} // namespace

PortDiagnostics::PortDiagnostics(QDir workDir, const Clock &clock)
    : m_workDir(std::move(workDir))
    , m_clock(clock)
{
}

void PortDiagnostics::setFileNames(const QString &traceName, const QString &logName)
{
    // An empty or unusable name keeps the current file name rather than clearing it.
    if (const QString trace = plainFileName(traceName); !trace.isEmpty())
        m_traceName = trace;
    if (const QString log = plainFileName(logName); !log.isEmpty())
        m_logName = log;
}

void PortDiagnostics::startLog()
{
    m_logging = true;
    m_events.clear();
    // Earlier events are cleared first, then notes held while no log ran are replayed in order and
    // the held list is emptied.
    for (const QString &text : std::exchange(m_pendingNotes, {}))
        event(text);
}

void PortDiagnostics::modemLinesRefused(const QString &device, const QString &reason)
{
    // This class never empties the list, so each device is reported at most once per instance.
    if (m_devicesWithoutLines.contains(device))
        return;
    m_devicesWithoutLines.append(device);
    note(u"no modem lines (DTR, RTS) on "_s + device + u": "_s + reason);
}

void PortDiagnostics::note(const QString &text)
{
    if (m_logging)
        event(text);
    else
        m_pendingNotes.append(text);
}

void PortDiagnostics::startTrace()
{
    m_tracing = true;
    m_bytes.clear();
    m_directions.clear();
}

void PortDiagnostics::sent(QByteArrayView bytes)
{
    record('>', bytes);
}

void PortDiagnostics::received(QByteArrayView bytes)
{
    record('<', bytes);
}

void PortDiagnostics::record(char direction, QByteArrayView bytes)
{
    if (!m_tracing)
        return;
    // A chunk longer than the limit keeps only its last 10000 bytes: 25000 sent bytes store 10000.
    const QByteArrayView kept = bytes.last(qMin(bytes.size(), kTraceChars));
    m_bytes += kept;
    m_directions += QByteArray(kept.size(), direction);
    // Trim in batches so a steady stream does not move the whole buffer for every byte.
    if (m_bytes.size() > 2 * kTraceChars) {
        // Cutting both arrays by the same count keeps each byte aligned with its mark; at 20001
        // bytes, 10001 are removed.
        m_bytes.remove(0, m_bytes.size() - kTraceChars);
        m_directions.remove(0, m_directions.size() - kTraceChars);
    }
}

void PortDiagnostics::event(const QString &text)
{
    if (!m_logging)
        return;
    m_events.append(UnixTime::longFormat(m_clock.now()) + u' ' + text);
    // Same batch trimming as the trace: the list grows past 20000 lines, then is cut back to
    // 10000.
    if (m_events.size() > 2 * kLogEvents)
        m_events.remove(0, m_events.size() - kLogEvents);
}

QByteArray PortDiagnostics::traceText() const
{
    // The buffer may hold up to twice the limit, so only the last kTraceChars bytes are written.
    const qsizetype from = qMax<qsizetype>(0, m_bytes.size() - kTraceChars);
    QByteArray out;
    for (qsizetype i = from; i < m_bytes.size(); ++i) {
        // A line starts at the first byte and at each change of direction: sent "AT" then received
        // "OK" gives "> AT\n< OK\n".
        if (i == from || m_directions[i] != m_directions[i - 1]) {
            if (i != from)
                out += '\n';
            out += m_directions[i];
            out += ' ';
        }
        appendEscaped(out, m_bytes[i]);
    }
    if (!out.isEmpty())
        out += '\n';
    return out;
}

QByteArray PortDiagnostics::logText() const
{
    const qsizetype from = qMax<qsizetype>(0, m_events.size() - kLogEvents);
    QByteArray out;
    for (qsizetype i = from; i < m_events.size(); ++i)
        out += m_events[i].toUtf8() + '\n';
    return out;
}

bool PortDiagnostics::write() const
{
    // A record never started counts as written; otherwise an empty result from tryReplace means
    // success. Both files are attempted even when the first fails.
    const bool trace =
        !m_tracing ||
        FileReplace::tryReplace(m_workDir.filePath(m_traceName), traceText()).isEmpty();
    const bool log =
        !m_logging || FileReplace::tryReplace(m_workDir.filePath(m_logName), logText()).isEmpty();
    return trace && log;
}
