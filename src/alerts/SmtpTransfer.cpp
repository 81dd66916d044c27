/*
 * Sends one message through libcurl's easy interface on the calling thread. send sets the
 * envelope, the timeouts and TLS from the settings, and feeds the message bytes through readChunk.
 * keepReplies records each server line, and checkAbort stops the transfer on a cancel or an
 * unreadable line. The socket callbacks register each socket with Cancel so another thread can
 * shut it. The CURLcode and the last reply become an Outcome and a cleaned detail.
 */
#include "alerts/SmtpTransfer.h"

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace SmtpTransfer {

namespace {

// The message being uploaded and how many of its bytes readChunk has handed out so far.
struct Upload
{
    const QByteArray *data = nullptr;
    qsizetype sent = 0;
};

struct Progress
{
    Cancel *cancel = nullptr;
    QByteArray lastReply;
    // A line from the server that is no reply: libcurl would wait for one until a time-out.
    bool unparsable = false;
};

// "250 Ok", "250-PIPELINING" or a bare "354": three digits, then the end, a blank or a dash.
bool isReply(const QByteArray &line)
{
    // "250-PIPELINING" and a bare "354" pass; "25O" and "Hello" fail.
    if (line.size() < 3 ||
        !std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return line.size() == 3 || line.at(3) == ' ' || line.at(3) == '-';
}

size_t readChunk(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(upload->data->size() - upload->sent);
    // With 16384 bytes of room and 5000 left, it copies 5000; the next call returns 0, which tells
    // libcurl the upload is complete.
    const size_t n = std::min(room, left);
    std::memcpy(buffer, upload->data->constData() + upload->sent, n);
    upload->sent += qsizetype(n);
    return n;
}

// Only what the server said is kept: what we said includes the login.
int keepReplies(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    if (type == CURLINFO_HEADER_IN) {
        // The line is cut to kMaxDetail bytes before trimming; the flag is sticky, so one bad line
        // marks the whole transfer.
        QByteArray line(data, qsizetype(std::min<size_t>(size, kMaxDetail)));
        line = line.trimmed();
        if (!line.isEmpty()) {
            auto *progress = static_cast<Progress *>(user);
            progress->lastReply = line;
            progress->unparsable = progress->unparsable || !isReply(line);
        }
    }
    return 0;
}

int checkAbort(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *progress = static_cast<Progress *>(user);
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which outcomeOf maps to
    // Failed unless the unparsable flag makes send report BadReply.
    return progress->cancel->cancelled() || progress->unparsable ? 1 : 0;
}

curl_socket_t openSocket(void *user, curlsocktype, curl_sockaddr *address)
{
    // SOCK_CLOEXEC keeps the socket out of any program this process starts.
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd >= 0)
        static_cast<Cancel *>(user)->opened(fd);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

int closeSocket(void *user, curl_socket_t fd)
{
    static_cast<Cancel *>(user)->closing(fd);
    return ::close(fd);
}

// Sorts libcurl's codes into what the operator can act on: address or route, TLS, login, or the
// server's answer; every code not listed becomes Failed.
Outcome outcomeOf(CURLcode code, const char *error)
{
    switch (code) {
    case CURLE_OK:
        return Outcome::Accepted;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Outcome::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return Outcome::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_USE_SSL_FAILED:
        return Outcome::Tls;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return Outcome::Authentication;
    case CURLE_WEIRD_SERVER_REPLY:
        return Outcome::BadReply;
    case CURLE_SEND_ERROR:
        // libcurl's words for a refused envelope: "RCPT failed: 550", "MAIL failed: 553".
        if (std::strncmp(error, "RCPT failed", 11) == 0 ||
            std::strncmp(error, "MAIL failed", 11) == 0)
            return Outcome::Refused;
        return Outcome::Failed;
    default:
        return Outcome::Failed;
    }
}

QString plainDetail(const QByteArray &bytes, const QString &password)
{
    QString text = QString::fromUtf8(bytes).left(kMaxDetail);
    for (QChar &c : text) {
        // Control characters become blanks, so a reply with line breaks shows on one line.
        if (c.unicode() < 0x20 || c == QChar(0x7f))
            c = u' ';
    }
    // A server that echoes what it was sent must not bring the password to the screen.
    if (!password.isEmpty()) {
        text.replace(password, u"***"_s);
        // The password is hidden both as typed and as the base64 of its UTF-8 bytes.
        text.replace(QString::fromLatin1(password.toUtf8().toBase64()), u"***"_s);
    }
    return text;
}

QByteArray url(const AlertSettings &settings)
{
    const QByteArray scheme =
        settings.security == AlertSettings::Security::Tls ? "smtps://" : "smtp://";
    QByteArray host = settings.host.toLatin1();
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    // The last part names the client in HELO/EHLO.
    return scheme + host + ':' + QByteArray::number(settings.port) + "/varnel";
}

} // namespace

void Cancel::cancel()
{
    // The lock holds m_sockets still while each socket is shut down; shutdown wakes a thread
    // blocked on that socket.
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    for (const int fd : m_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

void Cancel::opened(int fd)
{
    const std::lock_guard lock(m_mutex);
    m_sockets.insert(fd);
    // A cancel that came before this socket was opened still ends its use at once.
    if (m_cancelled)
        ::shutdown(fd, SHUT_RDWR);
}

void Cancel::closing(int fd)
{
    // Before the close: the number may be reused at once by another file.
    const std::lock_guard lock(m_mutex);
    m_sockets.erase(fd);
}

Result send(const AlertSettings &settings, const QString &password, const Message &message,
            const Timeouts &timeouts, Cancel &cancel)
{
    static std::once_flag initialised;
    // curl_global_init runs once per process, from whichever thread sends first.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL *curl = curl_easy_init();
    if (!curl)
        return {Outcome::Failed, u"libcurl"_s};

    const QByteArray address = url(settings);
    const QByteArray from = '<' + message.from.toLatin1() + '>';
    const QByteArray user = settings.user.toUtf8();
    const QByteArray secret = password.toUtf8();
    const QByteArray caFile = settings.caFile.toLocal8Bit();
    curl_slist *recipients = nullptr;
    for (const QString &to : message.to)
        recipients = curl_slist_append(recipients, ('<' + to.toLatin1() + '>').constData());

    Upload upload{&message.data, 0};
    Progress progress{&cancel, {}, false};
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which a threaded program needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.data.size()));
    // VERBOSE must be on for libcurl to call keepReplies, and NOPROGRESS off for it to call
    // checkAbort.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, keepReplies);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &cancel);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &cancel);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connectMs));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     long(std::max(1, (timeouts.answerMs + 999) / 1000)));
    // Fewer than 1 byte per second over the stalled time ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     long(std::max(1, (timeouts.stalledMs + 999) / 1000)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeouts.wholeMs));
    // With StartTls, CURLUSESSL_ALL makes the transfer fail rather than go on in clear when the
    // server offers no TLS.
    if (settings.security == AlertSettings::Security::StartTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a CA file, libcurl uses its default certificate store.
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // Without a user name, no login is attempted.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, secret.constData());
    }

    const CURLcode code = curl_easy_perform(curl);
    Result result{progress.unparsable ? Outcome::BadReply : outcomeOf(code, error), {}};
    // A timed-out transfer whose last reply was "220 ready" reports TimedOut with libcurl's error
    // text, or with its generic words for the code when that text is empty, since that reply is
    // not why it failed; an accepted transfer reports the server's final answer.
    if (progress.unparsable || (!progress.lastReply.isEmpty() && code != CURLE_OPERATION_TIMEDOUT))
        result.detail = plainDetail(progress.lastReply, password);
    else if (code != CURLE_OK)
        result.detail =
            plainDetail(QByteArray(error[0] ? error : curl_easy_strerror(code)), password);

    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace SmtpTransfer
