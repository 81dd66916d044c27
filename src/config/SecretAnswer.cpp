/*
 * Maps one store answer onto the password in force and onto the text, if any, that the operator is
 * told.
 */
#include "config/SecretAnswer.h"

using namespace Qt::StringLiterals;

QString SecretAnswer::take(const SecretFile::Result &result, bool wasRead, const QString &fileName,
                           const HolderText &holderText, std::optional<QString> &password)
{
    switch (result.status) {
    case SecretFile::Status::Ok:
        if (wasRead)
            password = result.secret;
        return {};
    case SecretFile::Status::Missing:
        password = QString();
        return {};
    case SecretFile::Status::Shared:
        password = QString();
        return holderText(u"lblstrSecretShared") + u": "_s + fileName;
    case SecretFile::Status::Failed:
        // A known password is kept, as after a failed write. An unknown one becomes empty, so the
        // wait for an answer ends.
        password = password.value_or(QString());
        return holderText(u"lblstrSecretFailed") + u": "_s + result.reason;
    }
    return {};
}
