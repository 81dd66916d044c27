/*
 * Reads and writes ZIP archives through libzip and turns its errors into VarnelErrors. For
 * writing, add gives each entry an EntryData, deflated once by zlib when that is no larger, and
 * keeps it in m_pending. The entries are kept because libzip reads its sources only when commit
 * closes the archive, after which commit drops them. The destructor discards an archive that was
 * never committed, so nothing is written without commit. For reading, entryNames, isSymlink and
 * read share entry indexes, and read streams one entry to a sink.
 */
#include "storage/ZipArchive.h"

#include "common/SystemReason.h"
#include "common/VarnelError.h"

#include <zip.h>
#include <zlib.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kNotAnArchive{u"lblstrNotAnArchive", u"%s: not a ZIP archive, or a damaged one"};

// A failure of the disk under the archive is told like any file's, a damaged archive in the
// operator's words; libzip's own words stay for the rest.
QString messageFor(const QString &fileName, zip_error_t &error, const HeldText &onDisk)
{
    // A system error, as from a failing disk, gets the onDisk text with the system's reason. Codes
    // for a missing, inconsistent, corrupted or truncated archive otherwise read as not an
    // archive.
    const int system = zip_error_code_system(&error);
    if (zip_error_system_type(&error) == ZIP_ET_SYS && system != 0)
        return VarnelError::format(onDisk, {fileName, SystemReason::of(qt_error_string(system))});
    switch (zip_error_code_zip(&error)) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
        return VarnelError::format(kNotAnArchive, {fileName});
    default:
        return u"%1: %2"_s.arg(fileName, QString::fromUtf8(zip_error_strerror(&error)));
    }
}

} // namespace

// The bytes deflated once, kept when that makes them no larger, with what the archive needs to
// take them without deflating them again; otherwise the bytes themselves, to be stored.
struct ZipArchive::EntryData
{
    explicit EntryData(const QByteArray &bytes);
    ~EntryData() { zip_error_fini(&error); }
    EntryData(const EntryData &) = delete;
    EntryData &operator=(const EntryData &) = delete;

    // The archive's reader of deflated data: it reports the method, sizes and CRC-32 up front.
    static zip_int64_t deflatedSource(void *self, void *buffer, zip_uint64_t length,
                                      zip_source_cmd_t command);

    QByteArray data;
    bool deflated = false;
    zip_uint64_t size = 0; // of the bytes before deflating
    zip_uint32_t crc = 0;  // of the bytes before deflating
    qsizetype readPos = 0;
    zip_error_t error{};
};

ZipArchive::EntryData::EntryData(const QByteArray &bytes)
    : data(bytes)
    , size(zip_uint64_t(bytes.size()))
{
    zip_error_init(&error);
    z_stream stream{};
    // Raw Deflate, as it is stored in a ZIP entry.
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // deflateBound sizes the output for the whole input, so one deflate call with Z_FINISH ends
    // the stream. A failure at any step leaves the bytes to be stored.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const uLong compressed = stream.total_out;
    deflateEnd(&stream);
    // A 10-byte text that deflates to 12 bytes is stored, and one that deflates to 10 stays
    // deflated. Empty bytes are stored, since a finished deflate stream is never empty.
    if (result != Z_STREAM_END || compressed > uLong(bytes.size()))
        return;
    out.truncate(qsizetype(compressed));
    out.squeeze();
    data = std::move(out);
    deflated = true;
    // The ZIP CRC-32 covers the bytes before deflating; crc32_z(0, nullptr, 0) gives its starting
    // value.
    crc = zip_uint32_t(crc32_z(crc32_z(0, nullptr, 0),
                               reinterpret_cast<const Bytef *>(bytes.constData()),
                               size_t(bytes.size())));
}

zip_int64_t ZipArchive::EntryData::deflatedSource(void *self, void *buffer, zip_uint64_t length,
                                                  zip_source_cmd_t command)
{
    auto *entry = static_cast<EntryData *>(self);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Reset so that each open reads again from the first byte.
        entry->readPos = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Copies up to length of the bytes left; a return of 0 at the end tells libzip the data is
        // done.
        const qsizetype n = qsizetype(
            std::min<zip_uint64_t>(length, zip_uint64_t(entry->data.size() - entry->readPos)));
        std::memcpy(buffer, entry->data.constData() + entry->readPos, size_t(n));
        entry->readPos += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE: // the entry belongs to its ZipArchive
        return 0;
    case ZIP_SOURCE_STAT: {
        // Reporting Deflate together with both sizes and the CRC lets libzip copy the bytes as
        // already compressed.
        auto *stat = static_cast<zip_stat_t *>(buffer);
        zip_stat_init(stat);
        stat->size = entry->size;
        stat->comp_size = zip_uint64_t(entry->data.size());
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = entry->crc;
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&entry->error, buffer, length);
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
        zip_error_set(&entry->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

ZipArchive::ZipArchive(const QString &fileName, Mode mode)
    : m_fileName(fileName)
{
    int code = 0;
    // ZIP_CREATE opens an existing archive or makes a new one.
    const int flags = mode == Mode::ReadOnly ? ZIP_RDONLY : ZIP_CREATE;
    m_zip = zip_open(QFile::encodeName(fileName).constData(), flags, &code);
    if (!m_zip) {
        // zip_open gives only libzip's code; the system's reason it leaves in errno.
        zip_error_t error;
        zip_error_init(&error);
        zip_error_set(&error, code, errno);
        // Only a system-type code keeps errno, so messageFor never takes a leftover errno as the
        // disk's reason.
        if (zip_error_system_type(&error) != ZIP_ET_SYS)
            zip_error_set(&error, code, 0);
        const QString message =
            messageFor(fileName, error,
                       mode == Mode::ReadOnly ? ErrorText::kCannotOpen : ErrorText::kCannotCreate);
        zip_error_fini(&error);
        throw VarnelError(message);
    }
}

ZipArchive::~ZipArchive()
{
    // Drops an uncommitted archive without writing it; after commit m_zip is null.
    if (m_zip)
        zip_discard(m_zip);
}

void ZipArchive::fail(const QString &text) const
{
    throw VarnelError(u"%1: %2"_s.arg(m_fileName, text));
}

bool ZipArchive::contains(const QString &entryName) const
{
    // With flags 0 the name must match exactly, letter case included.
    return zip_name_locate(m_zip, entryName.toUtf8().constData(), 0) >= 0;
}

void ZipArchive::add(const QString &entryName, const QByteArray &bytes)
{
    // The entry goes into m_pending first and lives on the heap, so the source's pointers to it
    // and to its bytes stay valid until commit.
    m_pending.push_back(std::make_unique<EntryData>(bytes));
    EntryData &entry = *m_pending.back();
    zip_source_t *source =
        entry.deflated
            ? zip_source_function(m_zip, &EntryData::deflatedSource, &entry)
            : zip_source_buffer(m_zip, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
    if (!source)
        fail(QString::fromUtf8(zip_strerror(m_zip)));
    const zip_int64_t index =
        zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A source the archive did not take is freed here; once it is added, the archive owns it.
        zip_source_free(source);
        fail(QString::fromUtf8(zip_strerror(m_zip)));
    }
    // Deflated data is taken as it is: its method matches the entry's, so nothing is redone.
    if (zip_set_file_compression(m_zip, zip_uint64_t(index),
                                 entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 entry.deflated ? kDeflateLevel : 0) < 0)
        fail(QString::fromUtf8(zip_strerror(m_zip)));
}

void ZipArchive::commit()
{
    // zip_close writes the file and reads every pending source. On failure m_zip stays set, so the
    // destructor discards the archive.
    if (zip_close(m_zip) < 0)
        throw VarnelError(messageFor(m_fileName, *zip_get_error(m_zip), ErrorText::kCannotCreate));
    // A successful zip_close frees the handle, so it is nulled before the destructor could discard
    // it.
    m_zip = nullptr;
    m_pending.clear();
}

QStringList ZipArchive::entryNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), 0);
        // A nameless entry still takes a place, so list positions stay equal to the indexes that
        // isSymlink and read take.
        names.append(name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

bool ZipArchive::isSymlink(int index) const
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Attributes that cannot be read count as no link.
    if (zip_file_get_external_attributes(m_zip, zip_uint64_t(index), 0, &system, &attributes) < 0)
        return false;
    constexpr zip_uint32_t kTypeMask = 0170000;
    constexpr zip_uint32_t kSymlink = 0120000;
    // Unix keeps the file mode in the high 16 bits; its type bits are compared with the link type.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kSymlink;
}

bool ZipArchive::read(int index, const std::function<bool(QByteArrayView)> &sink) const
{
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        return false;
    // Data goes to sink one 64 KiB chunk at a time; a negative count is a read error and 0 is the
    // end.
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        // A sink that returns false stops the read, which then reports failure.
        if (!sink(QByteArrayView(buffer, qsizetype(n)))) {
            ok = false;
            break;
        }
    }
    // Closing reports a checksum mismatch found at the end of the data.
    if (zip_fclose(file) != 0)
        ok = false;
    return ok;
}
