#pragma once

#include "config/SecretFile.h"

#include <QObject>
#include <QString>

// Where the console keeps a password (the mail server's, the broker's): the desktop's secret
// store through QtKeychain while a Secret Service runs on the session bus, else an owner-only
// file per account in a folder of its own, away from the program and working folders. Every
// operation answers later by signal, so that the window thread never waits on the store.
class SecretStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecretStore)

public:
    enum class Backend { Keychain, File };
    using Result = SecretFile::Result;
    using Status = SecretFile::Status;

    // service names the console in the desktop's store; fileFolder holds the owner-only files.
    SecretStore(const QString &service, const QString &fileFolder, Backend backend,
                QObject *parent = nullptr);

    // Keychain when a Secret Service is registered on the session bus now.
    static Backend runningBackend();

    Backend backend() const { return m_backend; }
    // The file an account's secret is kept in by the file backend.
    QString fileNameOf(const QString &account) const;

    // Each answers once, with the account it was asked for. An account that cannot name a file
    // fails at once (every backend refuses it, so that switching backends changes nothing).
    void read(const QString &account);
    void write(const QString &account, const QString &secret);
    void remove(const QString &account);

signals:
    void readDone(const QString &account, const SecretStore::Result &result);
    void writeDone(const QString &account, const SecretStore::Result &result);
    void removeDone(const QString &account, const SecretStore::Result &result);

private:
    void answerLater(void (SecretStore::*signal)(const QString &, const Result &),
                     const QString &account, const Result &result);
    void startKeychainRead(const QString &account);
    void startKeychainWrite(const QString &account, const QString &secret);
    void startKeychainRemove(const QString &account);

    QString m_service;
    QString m_folder;
    Backend m_backend;
};
