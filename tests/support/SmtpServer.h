#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

// A real mail server on the loopback for tests: smtp_server.py on python3-aiosmtpd, started
// as a child and stopped with it. What it accepted is read back decoded by Python's own mail
// parser, so a message that only this program could read would show.
class SmtpServer final
{
public:
    struct Options
    {
        QString mode = QStringLiteral("plain"); // plain, starttls, tls, hang, garbage, hold
        int port = 0;                           // 0: a free one
        QString cert;
        QString key;
        QString user;
        QString password;
    };

    explicit SmtpServer(Options options);
    ~SmtpServer();

    // Starts and waits until it listens; false (with the reason in error()) when it does not.
    bool start();
    // Kills it; port() stays, so that start() brings it back where it was.
    void stop();

    int port() const { return m_options.port; }
    const QString &error() const { return m_error; }
    // Every message accepted so far.
    const QList<QJsonObject> &messages();
    // How many messages the "hold" mode has taken and holds without an answer.
    int held();

    // A self-signed certificate for 127.0.0.1 and localhost, made with openssl in folder.
    static bool makeCertificate(const QString &folder, QString *cert, QString *key);

private:
    void readLines();

    Options m_options;
    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_messages;
    int m_held = 0;
    QString m_error;
};
