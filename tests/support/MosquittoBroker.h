/*
 * Runs a Mosquitto broker in a child process, with all its files in one temporary folder. setUp()
 * must come first: it makes two certificate authorities and a server certificate with openssl and
 * a password file with mosquitto_passwd, then picks three ports, writes the configuration and
 * calls start(). After that, start() and stop() can be repeated with the same ports and
 * configuration, and pause() and resume() send signals to the running process. The destructor
 * stops the broker before the folder is removed.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <pwd.h>
#include <unistd.h>

// A real Mosquitto on the loopback with three listeners: plain and open, TLS (a certificate
// for localhost and 127.0.0.1 from an authority the fixture makes with openssl) and one that
// wants a user name and password. Its files live in a temporary folder of its own; it can be
// stopped and started again on the same ports, or paused, as a broker that went away or hangs.
class MosquittoBroker
{
public:
    // The one account in the password file made in setUp; only the authPort listener asks for it.
    static constexpr const char *kUser = "site";
    static constexpr const char *kPassword = "s3cret pass";

    ~MosquittoBroker() { stop(); }

    bool setUp()
    {
        // Both authorities come first because the server certificate is signed with ca's key;
        // otherca signs nothing, so its certificate does not vouch for the server.
        if (!m_dir.isValid() || !makeAuthority(QStringLiteral("ca")) ||
            !makeAuthority(QStringLiteral("otherca")) || !makeServerCertificate())
            return false;
        QProcess passwd;
        // -c creates the password file anew, and -b takes the user and password from the command
        // line instead of prompting for them.
        passwd.start(QStringLiteral("mosquitto_passwd"),
                     {QStringLiteral("-c"), QStringLiteral("-b"), path(QStringLiteral("passwd")),
                      QString::fromLatin1(kUser), QString::fromLatin1(kPassword)});
        if (!passwd.waitForFinished(10000) || passwd.exitCode() != 0)
            return false;
        // Ports are picked once here, so a later start() listens on the same ones.
        plainPort = freePort();
        tlsPort = freePort();
        authPort = freePort();
        // In the text below, the three ports fill %1 to %3 one arg at a time, and the last arg
        // fills %4 to %9 in order: CA, server certificate, server key, password file, folder,
        // user. per_listener_settings makes each allow_anonymous apply to its own listener only.
        QFile conf(path(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // Persistent, so that a reader's session and what was queued for it outlive a restart.
        // Started as root, it would run as "mosquitto", which cannot read the fixture's folder.
        conf.write(QStringLiteral("user %9\n"
                                  "per_listener_settings true\n"
                                  "persistence true\n"
                                  "persistence_location %8/\n"
                                  "log_dest none\n"
                                  "listener %1 127.0.0.1\n"
                                  "allow_anonymous true\n"
                                  "listener %2 127.0.0.1\n"
                                  "allow_anonymous true\n"
                                  "cafile %4\n"
                                  "certfile %5\n"
                                  "keyfile %6\n"
                                  "listener %3 127.0.0.1\n"
                                  "allow_anonymous false\n"
                                  "password_file %7\n")
                       .arg(plainPort)
                       .arg(tlsPort)
                       .arg(authPort)
                       .arg(caFile(), path(QStringLiteral("server.crt")),
                            path(QStringLiteral("server.key")), path(QStringLiteral("passwd")),
                            m_dir.path(), userName())
                       .toUtf8());
        conf.close();
        return start();
    }

    bool start()
    {
        m_process.start(QStringLiteral("/usr/sbin/mosquitto"),
                        {QStringLiteral("-c"), path(QStringLiteral("mosquitto.conf"))});
        // Ready means the process started within 5 s and the plain and password listeners accept
        // TCP connections within 10 s, polled with 200 ms connect attempts; the TLS listener is
        // not polled.
        return m_process.waitForStarted(5000) &&
               QTest::qWaitFor([this] { return listening(plainPort) && listening(authPort); },
                               10000);
    }

    void stop()
    {
        // Nothing to do when the broker was never started or has already ended, so the destructor
        // may run after an explicit stop().
        if (m_process.state() == QProcess::NotRunning)
            return;
        // A stopped process does not act on SIGTERM until it is continued, so a paused broker is
        // woken first.
        resume();
        // SIGTERM first, and SIGKILL only if the broker has not ended after 5 s; the second wait
        // reaps the killed process.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // A broker that hangs: the connection stays, nothing is answered.
    void pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }

    QString caFile() const { return path(QStringLiteral("ca.crt")); }
    QString otherCaFile() const { return path(QStringLiteral("otherca.crt")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    quint16 plainPort = 0;
    quint16 tlsPort = 0;
    quint16 authPort = 0;

    // A port nothing listens on.
    static quint16 freePort()
    {
        // Port 0 lets the system choose; the server closes when it goes out of scope, so the port
        // comes back with nothing listening on it.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }

private:
    static QString userName()
    {
        // The broker's user line names the account running the tests; "mosquitto" is used only
        // when the passwd database has no entry for this uid.
        const passwd *entry = getpwuid(getuid());
        return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("mosquitto");
    }

    static bool listening(quint16 port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(200);
    }

    bool openssl(const QStringList &args)
    {
        QProcess process;
        // Relative file names in the arguments, such as ca.key, land in the fixture folder;
        // success means exit code 0 within 30 s.
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral("openssl"), args);
        return process.waitForFinished(30000) && process.exitCode() == 0;
    }

    bool makeAuthority(const QString &name)
    {
        // A self-signed P-256 certificate and an unencrypted key, valid for two days, written as
        // name.key and name.crt.
        return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                        QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                        QStringLiteral("-out"), name + QStringLiteral(".crt"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=Varnel test ") + name});
    }

    bool makeServerCertificate()
    {
        QFile ext(path(QStringLiteral("ext.cnf")));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
        ext.close();
        // A key and signing request come first, then ca signs the request with the extension file;
        // -CAcreateserial makes the serial file that openssl needs on the first signing.
        return openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                        QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                        QStringLiteral("server.key"), QStringLiteral("-out"),
                        QStringLiteral("server.csr"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=localhost")}) &&
               openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        QStringLiteral("server.csr"), QStringLiteral("-CA"),
                        QStringLiteral("ca.crt"), QStringLiteral("-CAkey"),
                        QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                        QStringLiteral("-out"), QStringLiteral("server.crt"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                        QStringLiteral("ext.cnf")});
    }

    QTemporaryDir m_dir;
    QProcess m_process;
};
