#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The bare addresses the settings give ("duty@example.org"), checked before they go into an
// SMTP envelope or a header: one local part, one domain, nothing that could start another
// header or command (line breaks, blanks, angle brackets, commas).
namespace MailAddress {

constexpr qsizetype kMaxLength = 254;
constexpr qsizetype kMaxRecipients = 20;

bool valid(QStringView address);
// "a@x, b@y" (commas or semicolons between): the addresses, or nothing when one is malformed;
// bad names the first malformed one.
std::optional<QStringList> parseList(QStringView text, QString *bad = nullptr);

} // namespace MailAddress
