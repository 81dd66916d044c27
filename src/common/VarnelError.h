#pragma once

#include "common/HeldText.h"

#include <QString>

#include <exception>
#include <initializer_list>

// The one error type of the system. Loaders and writers throw it with the exact message the
// operator is to see; a guard around each handler shows it and the program goes on.
class VarnelError final : public std::exception
{
public:
    explicit VarnelError(QString message);
    // The held text as the language in force has it now.
    explicit VarnelError(const HeldText &message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // Fills "%s" and "%d" placeholders from left to right, as the messages are written.
    static QString format(QStringView pattern, std::initializer_list<QString> args);
    static QString format(const HeldText &pattern, std::initializer_list<QString> args);

private:
    QString m_message;
    QByteArray m_utf8;
};

// The texts of the system's file, stream and parser errors; the English ones are built in for
// the command-line tools, the console reads each from its message holder.
namespace ErrorText {
inline constexpr HeldText kCannotOpen{u"lblstrCannotOpen", u"Cannot open file \"%s\". %s"};
inline constexpr HeldText kCannotCreate{u"lblstrCannotCreate", u"Cannot create file \"%s\". %s"};
inline constexpr HeldText kCannotWrite{u"lblstrCannotWrite", u"Cannot write file \"%s\". %s"};
inline constexpr HeldText kStreamRead{u"lblstrStreamRead", u"Stream read error"};
inline constexpr HeldText kInvalidStreamFormat{u"lblstrStreamFormat", u"Invalid stream format"};
inline constexpr HeldText kPropertyDoesNotExist{u"lblstrNoProperty", u"Property %s does not exist"};
inline constexpr HeldText kInvalidPropertyValue{u"lblstrPropertyValue", u"Invalid property value"};
inline constexpr HeldText kListIndexOutOfBounds{u"lblstrListIndex",
                                                u"List index out of bounds (%d)"};
inline constexpr HeldText kNotValidInteger{u"lblstrNotInteger",
                                           u"'%s' is not a valid integer value"};
inline constexpr HeldText kErrorReading{u"lblstrErrorReading", u"Error reading %s%s%s: %s"};
inline constexpr HeldText kFileIsEmpty{u"lblstrFileEmpty", u"File is empty"};
inline constexpr HeldText kUnableToWrite{u"lblstrUnableToWrite", u"Unable to write to %s"};
} // namespace ErrorText
