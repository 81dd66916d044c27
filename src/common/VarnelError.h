#pragma once

#include <QString>

#include <exception>
#include <initializer_list>

// The one error type of the system. Loaders and writers throw it with the exact message the
// operator is to see; a guard around each handler shows it and the program goes on.
class VarnelError final : public std::exception
{
public:
    explicit VarnelError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // Fills "%s" and "%d" placeholders from left to right, as the messages are written.
    static QString format(QStringView pattern, std::initializer_list<QString> args);

private:
    QString m_message;
    QByteArray m_utf8;
};

// The exact texts of the system's file, stream and parser errors.
namespace ErrorText {
inline const QString kCannotOpen = QStringLiteral("Cannot open file \"%s\". %s");
inline const QString kCannotCreate = QStringLiteral("Cannot create file \"%s\". %s");
inline const QString kStreamRead = QStringLiteral("Stream read error");
inline const QString kInvalidStreamFormat = QStringLiteral("Invalid stream format");
inline const QString kPropertyDoesNotExist = QStringLiteral("Property %s does not exist");
inline const QString kInvalidPropertyValue = QStringLiteral("Invalid property value");
inline const QString kListIndexOutOfBounds = QStringLiteral("List index out of bounds (%d)");
inline const QString kNotValidInteger = QStringLiteral("'%s' is not a valid integer value");
inline const QString kErrorReading = QStringLiteral("Error reading %s%s%s: %s");
inline const QString kFileIsEmpty = QStringLiteral("File is empty");
inline const QString kUnableToWrite = QStringLiteral("Unable to write to %s");
} // namespace ErrorText
