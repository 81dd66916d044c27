/*
 * Sends read, write and remove requests for an account to the backend chosen at construction:
 * QtKeychain jobs under the service name, or a SecretFile in the folder. Each request ends in a
 * readDone, writeDone or removeDone that carries the account. None of these signals is emitted
 * before the request call returns. The file backend and refused accounts answer through a
 * zero-delay timer, and keychain jobs answer from their finished signal.
 */
#include "config/SecretStore.h"

#include "common/HeldText.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Any QtKeychain error other than a missing entry becomes Failed, carrying the library's own
// message.
SecretStore::Result keychainResult(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return {};
    case QKeychain::EntryNotFound:
        return {SecretStore::Status::Missing, {}, {}};
    default:
        return {SecretStore::Status::Failed, {}, job.errorString()};
    }
}

constexpr HeldText kBadAccount{u"lblstrBadSecretAccount", u"Invalid account name"};

SecretStore::Result badAccount()
{
    return {SecretStore::Status::Failed, {}, kBadAccount.text()};
}

} // namespace

SecretStore::SecretStore(const QString &service, const QString &fileFolder, Backend backend,
                         QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_folder(fileFolder)
    , m_backend(backend)
{
}

// Checks the session bus on each call. No bus connection, or no bus interface, means the file
// backend.
SecretStore::Backend SecretStore::runningBackend()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Backend::File;
    const bool running = bus.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s);
    return running ? Backend::Keychain : Backend::File;
}

QString SecretStore::fileNameOf(const QString &account) const
{
    return SecretFile(m_folder, account).fileName();
}

void SecretStore::read(const QString &account)
{
    // The account is checked for both backends, so a name the file backend could not hold fails
    // the same way under the keychain.
    if (!SecretFile::validAccount(account))
        answerLater(&SecretStore::readDone, account, badAccount());
    else if (m_backend == Backend::Keychain)
        startKeychainRead(account);
    else
        answerLater(&SecretStore::readDone, account, SecretFile(m_folder, account).read());
}

void SecretStore::write(const QString &account, const QString &secret)
{
    if (!SecretFile::validAccount(account))
        answerLater(&SecretStore::writeDone, account, badAccount());
    else if (m_backend == Backend::Keychain)
        startKeychainWrite(account, secret);
    else
        answerLater(&SecretStore::writeDone, account, SecretFile(m_folder, account).write(secret));
}

void SecretStore::remove(const QString &account)
{
    if (!SecretFile::validAccount(account))
        answerLater(&SecretStore::removeDone, account, badAccount());
    else if (m_backend == Backend::Keychain)
        startKeychainRemove(account);
    else
        answerLater(&SecretStore::removeDone, account, SecretFile(m_folder, account).remove());
}

void SecretStore::answerLater(void (SecretStore::*signal)(const QString &, const Result &),
                              const QString &account, const Result &result)
{
    // The zero timeout, with this object as context, runs the emit from the event loop after the
    // caller has returned. It does not run at all if the store is destroyed first. Account and
    // result are captured by value.
    QTimer::singleShot(0, this,
                       [this, signal, account, result] { emit(this->*signal)(account, result); });
}

void SecretStore::startKeychainRead(const QString &account)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setKey(account);
    // With the insecure fallback off, QtKeychain may not keep the password in plain storage when
    // the desktop store cannot be used.
    job->setInsecureFallback(false);
    connect(job, &QKeychain::Job::finished, this, [this, account](QKeychain::Job *done) {
        Result result = keychainResult(*done);
        // textData is read only on success. A missing entry or a failure answers with an empty
        // secret.
        if (result.status == Status::Ok)
            result.secret = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        emit readDone(account, result);
    });
    job->start();
}

void SecretStore::startKeychainWrite(const QString &account, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setKey(account);
    job->setInsecureFallback(false);
    job->setTextData(secret);
    connect(job, &QKeychain::Job::finished, this, [this, account](QKeychain::Job *done) {
        emit writeDone(account, keychainResult(*done));
    });
    job->start();
}

void SecretStore::startKeychainRemove(const QString &account)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setKey(account);
    job->setInsecureFallback(false);
    connect(job, &QKeychain::Job::finished, this, [this, account](QKeychain::Job *done) {
        Result result = keychainResult(*done);
        // Removing an entry that is not there counts as success, as the file backend also treats a
        // missing file.
        if (result.status == Status::Missing)
            result = {};
        emit removeDone(account, result);
    });
    job->start();
}
