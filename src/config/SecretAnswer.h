#pragma once

#include "config/SecretFile.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// How an account that keeps its password in the secret store takes the store's answer about it:
// the same for the mail server's password and the broker's.
namespace SecretAnswer {

// A message holder's text in the language in force.
using HolderText = std::function<QString(QStringView holderName)>;

// Sets password to what the answer leaves in force: a read's secret; empty when nothing is
// stored or the file is readable by others; unchanged, or empty if it was unknown, when the
// store failed. Returns what the operator is to be told, empty when there is nothing to tell;
// fileName is the file the store keeps the secret in.
QString take(const SecretFile::Result &result, bool wasRead, const QString &fileName,
             const HolderText &holderText, std::optional<QString> &password);

} // namespace SecretAnswer
