#include "config/IniFile.h"

#include "common/SystemReason.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "config/IniDocument.h"
#include "config/IntegerText.h"
#include "storage/DamagedFile.h"
#include "storage/FileReplace.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kUnreadable{u"lblstrSettingsUnreadable",
                               u"The file is unreadable or too large (over %d MiB); the settings "
                               u"start from what could be read of it."};

// At most the bound and one byte more, or nullopt when the file exists but cannot be read; a
// missing file is simply empty.
std::optional<QByteArray> readUpToBound(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(IniFile::kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Only an existing file that cannot be read, or is past the bound, is refused.
std::optional<QByteArray> readBytes(const QString &fileName)
{
    std::optional<QByteArray> bytes = readUpToBound(fileName);
    if (bytes && bytes->size() > IniFile::kMaxFileBytes)
        return std::nullopt;
    return bytes;
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(QFileInfo(fileName).absoluteFilePath())
{
}

qint32 IniFile::readInteger(QStringView section, QStringView key, qint32 defaultValue) const
{
    const std::optional<QByteArray> bytes = readBytes(m_fileName);
    if (!bytes)
        return defaultValue;
    const std::optional<QString> text = IniDocument(*bytes).value(section, key);
    if (!text)
        return defaultValue;
    return IntegerText::parse(*text).value_or(defaultValue);
}

QString IniFile::readText(QStringView section, QStringView key) const
{
    const std::optional<QByteArray> bytes = readBytes(m_fileName);
    return bytes ? IniDocument(*bytes).value(section, key).value_or(QString()) : QString();
}

bool IniFile::readBool(QStringView section, QStringView key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeInteger(QStringView section, QStringView key, qint32 value)
{
    writeText(section, key, QString::number(value));
}

void IniFile::writeText(QStringView section, QStringView key, QStringView value)
{
    const auto fail = [this] {
        return VarnelError(VarnelError::format(ErrorText::kUnableToWrite, {m_fileName}));
    };
    // Rewriting from an unreadable file would drop everything the file holds.
    const std::optional<QByteArray> bytes = readBytes(m_fileName);
    if (!bytes)
        throw fail();
    IniDocument document(*bytes);
    document.setValue(section, key, value);

    const QString reason = FileReplace::tryReplace(m_fileName, document.toBytes());
    if (!reason.isEmpty())
        throw VarnelError(fail().message() + u". "_s + SystemReason::of(reason));
}

bool IniFile::usable() const
{
    return readBytes(m_fileName).has_value();
}

QString IniFile::mend(qint64 now)
{
    if (usable())
        return {};
    // Whole lines only: a line cut at the bound could give a value that was never written.
    QByteArray read = readUpToBound(m_fileName).value_or(QByteArray()).left(kMaxFileBytes);
    read.truncate(read.lastIndexOf('\n') + 1);
    // What a stray paste or a runaway tool added would be parsed again at every read and save:
    // only the lines that give values stay, well within the bound; the rest is in the copy.
    QByteArray kept = IniDocument(read).readableLines().left(kMaxFileBytes / 2);
    kept.truncate(kept.lastIndexOf('\n') + 1);

    const QString stamped = m_fileName + u".damaged-"_s + UnixTime::fileStamp(now);
    QString aside = stamped;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stamped + u'-' + QString::number(n);
    const QString why =
        VarnelError::format(kUnreadable, {QString::number(kMaxFileBytes / (1024 * 1024))});
    // Renamed rather than copied: it may be unreadable, or large enough to fill the disk twice.
    if (::rename(QFile::encodeName(m_fileName).constData(), QFile::encodeName(aside).constData()) !=
        0)
        return DamagedFile::report(m_fileName, why, {{}, qt_error_string(errno)});
    const QString reason = kept.isEmpty() ? QString() : FileReplace::tryReplace(m_fileName, kept);
    QString message = DamagedFile::report(m_fileName, why, {aside, {}});
    if (!reason.isEmpty())
        message += u' ' + VarnelError::format(ErrorText::kUnableToWrite, {m_fileName}) + u". "_s +
                   SystemReason::of(reason);
    return message;
}

void IniFile::writeBool(QStringView section, QStringView key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}
