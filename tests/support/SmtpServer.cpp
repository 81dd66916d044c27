/*
 * Runs the test mail server script as a python3 child and reads its line protocol on standard
 * output. start() builds the arguments from Options, then waits for a "PORT n" line and stores the
 * port that was actually used. After that, each "MAIL <json>" line becomes a message and each
 * "HELD" line adds to a count. messages() and held() drain the pending output before they answer,
 * and stop() kills the child and then drains whatever it wrote. m_pending carries a partial line
 * from one read to the next.
 */
#include "support/SmtpServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

SmtpServer::SmtpServer(Options options)
    : m_options(std::move(options))
{
    m_process.setProgram(u"/usr/bin/python3"_s);
    // aiosmtpd logs every refused handshake at length; what the tests check is on stdout.
    m_process.setStandardErrorFile(QProcess::nullDevice());
}

SmtpServer::~SmtpServer()
{
    stop();
}

bool SmtpServer::start()
{
    // The key is passed whenever a cert is given, and the password whenever a user is given, even
    // if they are empty.
    QStringList args{QStringLiteral(VARNEL_SMTP_SERVER_SCRIPT), u"--mode"_s, m_options.mode,
                     u"--port"_s, QString::number(m_options.port)};
    if (!m_options.cert.isEmpty())
        args << u"--cert"_s << m_options.cert << u"--key"_s << m_options.key;
    if (!m_options.user.isEmpty())
        args << u"--user"_s << m_options.user << u"--password"_s << m_options.password;
    m_process.setArguments(args);
    // Drops a partial line left by an earlier run so that it cannot prefix the new PORT line.
    // m_messages and m_held are not reset, so counts carry across restarts.
    m_pending.clear();
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Twenty seconds in all, polled in 200 ms waits, so a child that has died is noticed within
    // one poll.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        m_process.waitForReadyRead(200);
        m_pending += m_process.readAllStandardOutput();
        const qsizetype end = m_pending.indexOf('\n');
        // Only a buffer that begins with PORT counts. If the child prints anything else first, the
        // loop runs until the deadline or the exit, and that text ends up in the error.
        if (end >= 0 && m_pending.startsWith("PORT ")) {
            // For "PORT 40123\n", mid(5, end - 5) gives "40123". Storing it means a later start()
            // asks for the same port again.
            m_options.port = m_pending.mid(5, end - 5).trimmed().toInt();
            m_pending.remove(0, end + 1);
            return true;
        }
        // The child has exited, so waiting out the deadline would gain nothing.
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    // Includes whatever the child printed, which is usually the reason it failed to start.
    m_error = u"the server did not start: "_s + QString::fromUtf8(m_pending);
    return false;
}

void SmtpServer::stop()
{
    // Makes stop() harmless to repeat, for example from the destructor after an explicit stop.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
    // Reads after the kill so that lines written before the child died are still counted.
    readLines();
}

const QList<QJsonObject> &SmtpServer::messages()
{
    readLines();
    return m_messages;
}

int SmtpServer::held()
{
    readLines();
    return m_held;
}

void SmtpServer::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    // Only complete lines are handled; a trailing partial line waits in m_pending for the next
    // call.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        // A payload that is not valid JSON still appends an entry, as an empty object. Lines other
        // than MAIL and HELD are ignored.
        if (line.startsWith("MAIL "))
            m_messages.append(QJsonDocument::fromJson(line.mid(5)).object());
        else if (line == "HELD")
            ++m_held;
    }
}

// The output paths are filled in before openssl runs, so the caller gets them even when it fails.
bool SmtpServer::makeCertificate(const QString &folder, QString *cert, QString *key)
{
    *cert = QDir(folder).filePath(u"cert.pem"_s);
    *key = QDir(folder).filePath(u"key.pem"_s);
    QProcess openssl;
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
                   *key, u"-out"_s, *cert, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=localhost"_s,
                   u"-addext"_s, u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s});
    // Succeeds only if openssl ends normally with exit code 0 within a minute.
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}
