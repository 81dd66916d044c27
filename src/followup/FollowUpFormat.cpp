/*
 * Turns follow-up entries into the file's records and reads a whole file back into entries.
 * recordOf writes thirteen fields in a fixed order, each as text, and parse expects that same
 * order through fieldsOf and entryOf, so the two must change together. parse stops at the first
 * record it cannot use. A head or payload running past the end is a torn tail, while an oversized
 * length, a CRC mismatch or fields that make no entry are damage.
 */
#include "followup/FollowUpFormat.h"

#include "common/HeldText.h"
#include "common/VarnelError.h"
#include "storage/RecordBytes.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kNotFollowUp{u"lblstrFollowUpNotFile", u"It is not a follow-up file."};
constexpr HeldText kOtherVersion{u"lblstrFollowUpVersion",
                                 u"It is of format %s; this program reads format %s."};
constexpr HeldText kOversized{u"lblstrFollowUpOversized",
                              u"Record %s (byte %s) is longer than %s bytes."};
constexpr HeldText kDamaged{u"lblstrFollowUpDamaged", u"Record %s (byte %s) is damaged."};

constexpr char kMagic[] = "VFUP";
constexpr int kFields = 13;

using RecordBytes::appendU32;
using RecordBytes::crcOf;
using RecordBytes::u32At;

// Writes one field as its byte length, then its UTF-8 bytes. A text over kMaxTextBytes is cut back
// while the byte at the cut is a UTF-8 continuation byte, so no character is split: if byte 3000
// is the second byte of a two-byte Cyrillic letter, the cut moves to 2999 and the letter is
// dropped whole.
void appendField(QByteArray &payload, const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() > FollowUpFormat::kMaxTextBytes) {
        qsizetype cut = FollowUpFormat::kMaxTextBytes;
        while (cut > 0 && (quint8(utf8.at(cut)) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    appendU32(payload, quint32(utf8.size()));
    payload.append(utf8);
}

// Reads exactly kFields length-prefixed fields. Too few bytes for a length, a length running past
// the payload, or bytes left over after the last field all make the payload unreadable.
std::optional<QStringList> fieldsOf(QByteArrayView payload)
{
    QStringList fields;
    qsizetype at = 0;
    for (int i = 0; i < kFields; ++i) {
        if (payload.size() - at < 4)
            return std::nullopt;
        const quint32 length = u32At(payload, at);
        at += 4;
        if (length > quint32(payload.size() - at))
            return std::nullopt;
        fields.append(QString::fromUtf8(payload.sliced(at, qsizetype(length))));
        at += qsizetype(length);
    }
    if (at != payload.size())
        return std::nullopt;
    return fields;
}

std::optional<qint64> numberOf(const QString &field)
{
    bool ok = false;
    const qint64 value = field.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Field positions follow the order recordOf writes them. Any number, kind or cause that does not
// read makes the whole record unusable, while the text fields are taken as they are.
std::optional<FollowUpEntry> entryOf(const QStringList &f)
{
    const std::optional<qint64> id = numberOf(f.at(0));
    const std::optional<qint64> fault = numberOf(f.at(1));
    const std::optional<qint64> supersedes = numberOf(f.at(2));
    const std::optional<EntryKind> kind = FollowUpNames::kindOf(f.at(3));
    const std::optional<qint64> time = numberOf(f.at(4));
    const std::optional<FaultCause> cause = FollowUpNames::causeOf(f.at(7));
    const std::optional<qint64> deviceRow = numberOf(f.at(9));
    const std::optional<qint64> logRow = numberOf(f.at(12));
    if (!id || !fault || !supersedes || !kind || !time || !cause || !deviceRow || !logRow)
        return std::nullopt;
    FollowUpEntry e;
    e.id = int(*id);
    e.fault = int(*fault);
    e.supersedes = int(*supersedes);
    e.kind = *kind;
    e.time = *time;
    e.who = f.at(5);
    e.text = f.at(6);
    e.cause = *cause;
    e.code = f.at(8);
    e.deviceRow = int(*deviceRow);
    e.device = f.at(10);
    e.phone = f.at(11);
    e.logRow = int(*logRow);
    return e;
}

QString num(qint64 value)
{
    return QString::number(value);
}

} // namespace

QByteArray FollowUpFormat::header()
{
    QByteArray bytes(kMagic, 4);
    appendU32(bytes, kVersion);
    return bytes;
}

QByteArray FollowUpFormat::recordOf(const FollowUpEntry &e)
{
    QByteArray payload;
    for (const QString &field :
         {num(e.id), num(e.fault), num(e.supersedes), FollowUpNames::ofKind(e.kind), num(e.time),
          e.who, e.text, FollowUpNames::ofCause(e.cause), e.code, num(e.deviceRow), e.device,
          e.phone, num(e.logRow)})
        appendField(payload, field);
    QByteArray record;
    appendU32(record, quint32(payload.size()));
    appendU32(record, crcOf(payload));
    record.append(payload);
    return record;
}

FollowUpFormat::Parsed FollowUpFormat::parse(QByteArrayView bytes)
{
    Parsed parsed;
    // A file shorter than the header, or not starting with the magic, is not a follow-up file at
    // all.
    if (bytes.size() < kHeaderSize || bytes.first(4) != QByteArrayView(kMagic)) {
        parsed.error = kNotFollowUp.text();
        return parsed;
    }
    if (const quint32 version = u32At(bytes, 4); version != kVersion) {
        parsed.error = VarnelError::format(kOtherVersion, {num(version), num(kVersion)});
        return parsed;
    }
    qsizetype at = kHeaderSize;
    while (at < bytes.size()) {
        const QString number = num(parsed.entries.size() + 1);
        if (bytes.size() - at < kRecordHead) {
            parsed.tornTail = true;
            break;
        }
        const quint32 length = u32At(bytes, at);
        // An oversized length is checked before the remaining bytes, so it is reported as damage,
        // not as a torn tail, even when the file ends there.
        if (length > quint32(kMaxRecordBytes)) {
            parsed.error = VarnelError::format(kOversized, {number, num(at), num(kMaxRecordBytes)});
            break;
        }
        if (qsizetype(length) > bytes.size() - at - kRecordHead) {
            parsed.tornTail = true;
            break;
        }
        const QByteArrayView payload = bytes.sliced(at + kRecordHead, qsizetype(length));
        std::optional<QStringList> fields;
        // The CRC is checked before the fields are read, so a payload whose bytes changed never
        // reaches entryOf.
        if (crcOf(payload) == u32At(bytes, at + 4))
            fields = fieldsOf(payload);
        const std::optional<FollowUpEntry> entry = fields ? entryOf(*fields) : std::nullopt;
        if (!entry) {
            parsed.error = VarnelError::format(kDamaged, {number, num(at)});
            break;
        }
        parsed.entries.append(*entry);
        at += kRecordHead + qsizetype(length);
    }
    // at is the start of the first record not used, or the end. With a header and one good record
    // of 100 payload bytes, it is 8 + 8 + 100 = 116.
    parsed.intactBytes = at;
    return parsed;
}
