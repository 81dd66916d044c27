#include "config/IniFile.h"

#include "common/SystemReason.h"
#include "common/VarnelError.h"
#include "config/IniDocument.h"
#include "config/IntegerText.h"
#include "storage/FileReplace.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kUnreadable{
    u"lblstrSettingsUnreadable",
    u"The file is unreadable or too large (over %d KiB or %d lines); the "
    u"settings start from their defaults."};

// Only an existing file that cannot be read, or is past the bounds, is reported; a missing
// file is simply empty.
std::optional<QByteArray> readBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly) || file.size() > IniFile::kMaxFileBytes)
        return std::nullopt;
    QByteArray bytes = file.read(IniFile::kMaxFileBytes + 1);
    if (bytes.size() > IniFile::kMaxFileBytes || bytes.count('\n') >= IniFile::kMaxLines)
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

void IniFile::checkBounds() const
{
    if (QFile::exists(m_fileName) && !readBytes(m_fileName))
        throw VarnelError(VarnelError::format(
            ErrorText::kCannotOpen,
            {m_fileName, VarnelError::format(kUnreadable, {QString::number(kMaxFileBytes / 1024),
                                                           QString::number(kMaxLines)})}));
}

void IniFile::writeBool(QStringView section, QStringView key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}
