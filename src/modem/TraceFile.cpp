#include "modem/TraceFile.h"

#include "common/Clock.h"
#include "common/CodePage.h"
#include "common/PrivateFiles.h"
#include "common/SystemReason.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"

#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
const QString kTraceName = u"trace.txt"_s;
} // namespace

TraceFile::TraceFile(QDir workDir, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_workDir(std::move(workDir))
    , m_clock(clock)
{
}

TraceFile::~TraceFile()
{
    // Losing the last lines is better than throwing from a destructor.
    try {
        close();
    } catch (const VarnelError &) {
    }
}

void TraceFile::open()
{
    close();
    const QString path = m_workDir.filePath(kTraceName);
    const QFileInfo info(path);
    if (info.exists() && info.size() / kBlock * kBlock > kRotateAbove)
        rotate(path);
    m_file.setFileName(path);
    m_failing = false;
    // The port's log holds the phones of every SMS: for its owner only.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
        !PrivateFiles::makePrivate(m_file.handle()))
        throw VarnelError(VarnelError::format(ErrorText::kCannotCreate,
                                              {path, SystemReason::of(m_file.errorString())}));
}

void TraceFile::rotate(const QString &path)
{
    // A second rotation in one month must not overwrite the first one's file.
    const QString stem = u"trace_"_s + UnixTime::monthYear(m_clock.now());
    QString target = m_workDir.filePath(stem + u".txt"_s);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_workDir.filePath(stem + u'_' + QString::number(n) + u".txt"_s);
    // When renaming fails the old file is kept and appended to rather than emptied.
    QFile::rename(path, target);
}

void TraceFile::close()
{
    if (!m_file.isOpen())
        return;
    try {
        flush();
    } catch (const VarnelError &) {
        m_file.close();
        throw;
    }
    m_file.close();
}

void TraceFile::TraceWrite(const QString &s)
{
    if (m_file.isOpen()) {
        m_buffer += CodePage::encode(s);
        m_buffer += "\r\n";
        const qsizetype full = m_buffer.size() / kBlock * kBlock;
        if (full > 0) {
            const QByteArray out = m_buffer.left(full);
            m_buffer.remove(0, full);
            writeOut(out);
        }
    }
    ++m_memoLines;
    QString line = UnixTime::tableFormat(m_clock.now()) + u' ' + s.left(kMemoLineChars);
    if (s.size() > kMemoLineChars)
        line += u'…';
    m_memo.append(line);
    m_memoChars += line.size();
    emit memoAppended(line);

    int drop = m_memoLines > kMemoLimit ? kMemoTrim : 0;
    qsizetype charsLeft = m_memoChars;
    for (int i = 0; i < drop; ++i)
        charsLeft -= m_memo[i].size();
    // The newest line always stays.
    while (charsLeft > kMemoChars && drop < m_memo.size() - 1)
        charsLeft -= m_memo[drop++].size();
    if (drop > 0) {
        m_memo.remove(0, drop);
        m_memoLines -= drop;
        m_memoChars = charsLeft;
        emit memoTrimmed(drop);
    }
}

void TraceFile::flush()
{
    if (!m_file.isOpen() || m_buffer.isEmpty())
        return;
    const QByteArray out = m_buffer;
    m_buffer.clear();
    writeOut(out);
}

void TraceFile::writeOut(QByteArrayView bytes)
{
    if (m_file.write(bytes.data(), bytes.size()) == bytes.size()) {
        m_failing = false;
        return;
    }
    // A full disk fails every block: the operator hears of it once, not once per block.
    if (std::exchange(m_failing, true))
        return;
    throw VarnelError(VarnelError::format(
        ErrorText::kCannotWrite, {m_file.fileName(), SystemReason::of(m_file.errorString())}));
}
