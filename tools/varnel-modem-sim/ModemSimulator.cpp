/*
 * Plays the controller end of the serial protocol over a pseudo-terminal. When the socket notifier
 * fires, bytes read from the master go to a PacketDetector, which calls onPacket with each
 * packet's content; onPacket answers according to the packet's first byte. Operator lines go
 * through command(), which can inject an SMS, start an SmsStream, change status or signal, or send
 * raw bytes. send() frames every outgoing packet with 0x02 and 0x03. Every SMS is queued in
 * m_unacknowledged, so that the in-order 'X' acknowledgements can be matched to the streamed ones.
 */
#include "ModemSimulator.h"

#include "PseudoTerminal.h"
#include "common/CodePage.h"

#include <QTimer>

#include <cctype>

using namespace Qt::StringLiterals;

namespace {

QByteArray hex8(qint64 value)
{
    // Cast to 32 bits, so larger values keep only their low 32 bits; 255 becomes "000000FF".
    return QByteArray::number(static_cast<quint32>(value), 16).toUpper().rightJustified(8, '0');
}

QByteArray hex2(quint8 value)
{
    // Always two upper-case digits: 5 becomes "05", 0x17 becomes "17".
    return QByteArray::number(value, 16).toUpper().rightJustified(2, '0');
}

// "\x02" and the like in operator input become the bytes themselves.
QByteArray unescape(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        // Needs all four characters "\xNN" inside the text; a truncated escape at the end, or
        // non-hex digits such as "\xZZ", are copied as typed.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const int value = text.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += static_cast<char>(value);
                // Together with the loop's ++i, this skips the backslash, the x and both digits.
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

bool ModemSimulator::parseAnswer(QStringView text, Answer &answer)
{
    if (text == u"ok")
        answer = Answer::Ok;
    else if (text == u"fail")
        answer = Answer::Fail;
    else if (text == u"silent")
        answer = Answer::Silent;
    else
        return false;
    return true;
}

bool ModemSimulator::parseHexByte(QStringView text, quint8 &value)
{
    const auto isHex = [](QChar c) {
        // toLatin1() yields 0 for characters outside Latin-1, and 0 is not a hex digit, so such
        // input is rejected.
        return std::isxdigit(static_cast<unsigned char>(c.toLatin1())) != 0;
    };
    if (text.size() != 2 || !isHex(text[0]) || !isHex(text[1]))
        return false;
    // Both characters were validated, so the conversion cannot fail, and two hex digits always fit
    // in a byte.
    value = static_cast<quint8>(text.toUInt(nullptr, 16));
    return true;
}

ModemSimulator::ModemSimulator(PseudoTerminal &line, Options options, QObject *parent)
    : QObject(parent)
    , m_line(line)
    , m_options(std::move(options))
    , m_detector(m_steady, [this](QByteArrayView content) { onPacket(content.toByteArray()); })
    , m_notifier(line.masterFd(), QSocketNotifier::Read)
    , m_out(stdout)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &ModemSimulator::onReadable);
}

void ModemSimulator::onReadable()
{
    const QByteArray bytes = m_line.readAvailable();
    if (bytes.isEmpty()) {
        // Our own slave handle keeps the line up, so this means the terminal itself is gone.
        m_notifier.setEnabled(false);
        emit lineLost();
        return;
    }
    // The detector keeps partial data between calls, so a packet split across reads is still
    // delivered whole.
    m_detector.feed(bytes);
}

void ModemSimulator::onPacket(const QByteArray &content)
{
    print('<', content);
    if (content.isEmpty())
        return;
    switch (content.front()) {
    case 'A':
        // The eight characters after 'A' are the console's clock; statusReport echoes them only
        // when all eight are present.
        statusReport(content.mid(1, 8));
        break;
    case 'V':
        // Asked at every connect: what the last connection left unacknowledged it never will.
        if (m_stream)
            m_stream->connectionRestarted();
        m_unacknowledged.clear();
        send('V' + CodePage::encode(m_options.gsmVersion));
        break;
    case 'M':
        send('M' + CodePage::encode(m_options.modemVersion));
        break;
    case 'D': {
        const QString phone = CodePage::decode(content.mid(1));
        // A phone without its own rule takes defaultAnswer. Silent sends nothing at all, so the
        // console sees no result for that call.
        const Answer answer = m_options.answers.value(phone, m_options.defaultAnswer);
        if (answer != Answer::Silent)
            sendLater(answer == Answer::Ok ? QByteArray("EF1") : QByteArray("EF0"));
        break;
    }
    case 'S':
        if (content.startsWith("SR#")) {
            // The device answers from its international number.
            const QByteArray phone = content.mid(3);
            QTimer::singleShot(m_options.delayMs, this,
                               [this, phone] { sendSms("X+359" + phone.right(9) + "#!!!R"); });
        }
        break;
    case 'X':
        // The console acknowledges SMS in the order they went out, so each 'X' settles the oldest
        // entry. Only entries the stream sent are passed on to it, and an 'X' with nothing
        // outstanding is ignored.
        if (!m_unacknowledged.empty()) {
            if (m_unacknowledged.front() && m_stream)
                m_stream->acknowledged();
            m_unacknowledged.pop_front();
        }
        break;
    default:
        break;
    }
}

void ModemSimulator::statusReport(QByteArrayView clock)
{
    // The first report after start carries the reset flag, as a controller fresh from power-on.
    const QByteArray flags = m_resetReported ? "00" : "01";
    m_resetReported = true;
    // Echoes the console's clock when given; otherwise, as for operator-triggered reports, it
    // sends this process's own clock as eight hex digits.
    const QByteArray time = clock.size() == 8 ? clock.toByteArray() : hex8(m_clock.now());
    send('A' + time + flags + hex2(m_options.signal) + hex2(m_options.status));
}

bool ModemSimulator::command(const QString &line)
{
    const QString trimmed = line.trimmed();
    // The verb ends at the first space, and everything after that space is the argument text.
    const qsizetype space = trimmed.indexOf(u' ');
    const QString verb = trimmed.left(space < 0 ? trimmed.size() : space);
    const QString rest = space < 0 ? QString() : trimmed.mid(space + 1);
    if (verb == u"sms") {
        const qsizetype split = rest.indexOf(u' ');
        // With no second space, the whole rest is the sender and the SMS text is empty.
        const QString sender = split < 0 ? rest : rest.left(split);
        const QString text = split < 0 ? QString() : rest.mid(split + 1);
        sendSms('X' + CodePage::encode(sender) + '#' + CodePage::encode(text));
    } else if (verb == u"stream") {
        const std::optional<SmsStream::Plan> plan = SmsStream::parse(rest);
        // A new stream is refused while one is still running; a finished one is replaced.
        if (!plan || (m_stream && m_stream->isRunning()))
            return false;
        m_stream = std::make_unique<SmsStream>(
            *plan, [this](const QByteArray &content) { sendSms(content, true); },
            [this](const QString &summary) {
                m_out << summary << '\n';
                m_out.flush();
            });
        m_stream->start();
    } else if (verb == u"status") {
        // parseHexByte writes only valid input, so a rejected value leaves the option unchanged. A
        // valid one is announced at once in a fresh report.
        if (!parseHexByte(rest, m_options.status))
            return false;
        statusReport({});
    } else if (verb == u"signal") {
        if (!parseHexByte(rest, m_options.signal))
            return false;
        statusReport({});
    } else if (verb == u"trace") {
        send('C' + hex8(m_clock.now()) + CodePage::encode(rest));
    } else if (verb == u"switch") {
        send("S");
    } else if (verb == u"raw") {
        // Encoded first, then unescaped, so "\xNN" escapes become raw bytes that the code page
        // never touches.
        send(unescape(CodePage::encode(rest)));
    } else if (verb == u"answer") {
        const qsizetype eq = rest.indexOf(u'=');
        Answer answer;
        // "answer 0123456789=silent" stores the rule under the text left of '='; the phone part is
        // not checked.
        if (eq < 0 || !parseAnswer(QStringView(rest).mid(eq + 1), answer))
            return false;
        m_options.answers.insert(rest.left(eq), answer);
    } else {
        return false;
    }
    return true;
}

void ModemSimulator::send(const QByteArray &content)
{
    print('>', content);
    // Every packet is framed by STX (0x02) and ETX (0x03).
    m_line.write('\x02' + content + '\x03');
}

void ModemSimulator::sendSms(const QByteArray &content, bool streamed)
{
    // Queued before the send, so an acknowledgement that follows always finds its entry.
    m_unacknowledged.push_back(streamed);
    send(content);
}

void ModemSimulator::sendLater(const QByteArray &content)
{
    QTimer::singleShot(m_options.delayMs, this, [this, content] { send(content); });
}

void ModemSimulator::print(char direction, const QByteArray &content)
{
    QString shown;
    for (const QChar c : CodePage::decode(content)) {
        // Control characters and DEL are shown as \xNN, e.g. STX as \x02, so each packet stays on
        // one printed line.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += u"\\x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            shown += c;
    }
    m_out << direction << ' ' << shown << '\n';
    m_out.flush();
}
