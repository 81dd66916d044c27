#include "storage/EventJournal.h"

#include "common/VarnelError.h"
#include "storage/DiskSync.h"

#include <QCryptographicHash>
#include <QSaveFile>
#include <QThreadPool>
#include <QtEndian>

#include <zlib.h>

#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;
#endif

namespace {

constexpr char kMagic[] = "VJNL";
constexpr qsizetype kMagicSize = 4;
constexpr qsizetype kDigestSize = 32;
constexpr qsizetype kHeaderSize = kMagicSize + kDigestSize;
constexpr qsizetype kRecordHead = 8; // payload length, CRC-32 of the payload

quint32 crcOf(QByteArrayView bytes)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size())));
}

void appendU32(QByteArray &out, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    out.append(le, 4);
}

quint32 u32At(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// The cells of one payload, or nothing when its structure is not that of a record.
std::optional<QStringList> cellsOf(QByteArrayView payload)
{
    QStringList cells;
    qsizetype at = 0;
    for (int i = 0; i < EventJournal::kCellsPerEntry; ++i) {
        if (payload.size() - at < 4)
            return std::nullopt;
        const quint32 length = u32At(payload, at);
        at += 4;
        if (length > quint32(EventJournal::kMaxCellBytes) || length > quint32(payload.size() - at))
            return std::nullopt;
        cells.append(QString::fromUtf8(payload.sliced(at, qsizetype(length))));
        at += qsizetype(length);
    }
    if (at != payload.size())
        return std::nullopt;
    return cells;
}

} // namespace

QByteArray EventJournal::digestOf(QByteArrayView logBytes)
{
    return QCryptographicHash::hash(logBytes, QCryptographicHash::Sha256);
}

EventJournal::Contents EventJournal::parse(QByteArrayView bytes)
{
    Contents contents;
    if (bytes.size() < kHeaderSize || bytes.first(kMagicSize) != QByteArrayView(kMagic))
        return contents;
    contents.base = bytes.sliced(kMagicSize, kDigestSize).toByteArray();
    bytes = bytes.first(std::min<qsizetype>(bytes.size(), kMaxFileBytes));
    qsizetype at = kHeaderSize;
    while (bytes.size() - at >= kRecordHead) {
        const quint32 length = u32At(bytes, at);
        if (length > quint32(kMaxRecordBytes) || length > quint32(bytes.size() - at - kRecordHead))
            break;
        const QByteArrayView payload = bytes.sliced(at + kRecordHead, qsizetype(length));
        if (crcOf(payload) != u32At(bytes, at + 4))
            break;
        std::optional<QStringList> cells = cellsOf(payload);
        if (!cells)
            break;
        contents.entries.append(std::move(*cells));
        at += kRecordHead + qsizetype(length);
    }
    contents.validBytes = at;
    return contents;
}

QByteArray EventJournal::recordOf(const QStringList &cells)
{
    QByteArray payload;
    for (int i = 0; i < kCellsPerEntry; ++i) {
        // A cell too long for a record is cut at a character boundary rather than lost whole.
        QByteArray text = cells.value(i).toUtf8();
        if (text.size() > kMaxCellBytes) {
            qsizetype cut = kMaxCellBytes;
            while (cut > 0 && (quint8(text.at(cut)) & 0xC0) == 0x80)
                --cut;
            text.truncate(cut);
        }
        appendU32(payload, quint32(text.size()));
        payload.append(text);
    }
    QByteArray record;
    appendU32(record, quint32(payload.size()));
    appendU32(record, crcOf(payload));
    record.append(payload);
    return record;
}

EventJournal::EventJournal(const QString &fileName)
    : m_file(fileName)
{
}

EventJournal::Contents EventJournal::read() const
{
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.read(kMaxFileBytes));
}

void EventJournal::open(const QByteArray &base)
{
    m_file.close();
    const Contents contents = read();
    if (contents.base.isEmpty() || contents.base != base) {
        reset(base);
        return;
    }
    // A torn record at the end is cut off, or the next one would be unreadable behind it.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) ||
        !m_file.resize(contents.validBytes) || !m_file.seek(contents.validBytes))
        fail();
    m_entries = int(contents.entries.size());
    m_bytes = contents.validBytes;
}

void EventJournal::reset(const QByteArray &base)
{
    m_file.close();
    QSaveFile file(m_file.fileName());
    QByteArray header(kMagic, kMagicSize);
    header.append(base.left(kDigestSize));
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size() || !file.commit())
        throw VarnelError(
            VarnelError::format(ErrorText::kCannotCreate, {m_file.fileName(), file.errorString()}));
    DiskSync::syncFolderOf(m_file.fileName());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        fail();
    m_entries = 0;
    m_bytes = header.size();
}

void EventJournal::append(const QStringList &cells)
{
    if (!m_file.isOpen())
        fail();
    const QByteArray record = recordOf(cells);
    if (m_file.write(record) != record.size())
        fail();
    ++m_entries;
    m_bytes += record.size();
}

void EventJournal::sync()
{
    if (m_file.isOpen() && !DiskSync::syncFile(m_file))
        fail();
}

void EventJournal::syncOn(QThreadPool &worker, std::function<void(const QString &)> failed)
{
    if (!m_file.isOpen())
        return;
#ifdef Q_OS_UNIX
    // A handle of the worker's own: a reset or close here meanwhile cannot pull it away.
    const int handle = ::dup(m_file.handle());
    if (handle >= 0) {
        worker.start([handle, name = m_file.fileName(), failed = std::move(failed)] {
            const bool synced = ::fdatasync(handle) == 0;
            const QString reason = synced ? QString() : qt_error_string(errno);
            ::close(handle);
            if (!synced)
                failed(VarnelError::format(ErrorText::kUnableToWrite, {name}) + u". "_s + reason);
        });
        return;
    }
#endif
    try {
        sync();
    } catch (const VarnelError &error) {
        failed(error.message());
    }
}

void EventJournal::fail()
{
    const QString reason = m_file.errorString();
    m_file.close();
    throw VarnelError(VarnelError::format(ErrorText::kUnableToWrite, {m_file.fileName()}) +
                      u". "_s + reason);
}
