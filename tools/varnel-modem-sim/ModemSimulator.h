#pragma once

#include "SmsStream.h"
#include "common/SystemClock.h"
#include "modem/PacketDetector.h"
#include "modem/SteadyClock.h"

#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <deque>
#include <memory>

class PseudoTerminal;

// The controller's side of the protocol on a pseudo-terminal: status reports, version answers,
// test-call results by a per-phone rule, registration SMS, and whatever the operator injects
// through command lines. Every packet in either direction is printed as one line.
class ModemSimulator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModemSimulator)

public:
    enum class Answer { Ok, Fail, Silent };

    struct Options
    {
        QHash<QString, Answer> answers;
        Answer defaultAnswer = Answer::Ok;
        quint8 status = 0x01;
        quint8 signal = 0x17;
        int delayMs = 1000;
        QString gsmVersion = QStringLiteral("SIM800 R14.18");
        QString modemVersion = QStringLiteral("SIM-CTRL 1.0");
    };

    static bool parseAnswer(QStringView text, Answer &answer);
    // Exactly two hexadecimal digits, as a status report carries its signal and status fields.
    static bool parseHexByte(QStringView text, quint8 &value);

    ModemSimulator(PseudoTerminal &line, Options options, QObject *parent = nullptr);

    // One operator command ("sms 0888123456 020", "status 21", ...); false when not understood.
    bool command(const QString &line);

signals:
    void lineLost();

private:
    void onReadable();
    void onPacket(const QByteArray &content);
    void send(const QByteArray &content);
    // An SMS packet; the console acknowledges those in the order they went out.
    void sendSms(const QByteArray &content, bool streamed = false);
    void sendLater(const QByteArray &content);
    void statusReport(QByteArrayView clock);
    void print(char direction, const QByteArray &content);

    PseudoTerminal &m_line;
    Options m_options;
    SteadyClock m_steady;
    SystemClock m_clock;
    PacketDetector m_detector;
    QSocketNotifier m_notifier;
    QTextStream m_out;
    bool m_resetReported = false;
    std::unique_ptr<SmsStream> m_stream;
    // For each SMS on the line not yet acknowledged, oldest first: whether the stream sent it.
    std::deque<bool> m_unacknowledged;
};
