#pragma once

#include "modem/ModemDispatcher.h"
#include "modem/ModemRoles.h"
#include "modem/ModemSender.h"
#include "modem/PacketDetector.h"
#include "modem/PortDiagnostics.h"
#include "modem/PortSwitch.h"
#include "modem/TestCallSender.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

class Clock;
class MessageCatalogue;
class OperatorChannel;
class ModemState;
class MonotonicClock;
class PortCatalogue;
class TraceSink;
class TranslationList;

// Outside ModemLink so that its constructor can take it as a default argument.
struct ModemLinkTiming
{
    // Pause before the send path opens a closed port.
    int reopenDelayMs = 300;
    // How often a lost port is looked for, and the longest wait after failed attempts.
    int reconnectCheckMs = 5000;
    int reconnectMaxMs = 300000;
};

// The serial line to the controller (GSMPort): 115200 8N1, no flow control, DTR and RTS up,
// opened only when asked. Owns the packet detector and the dispatcher; runs the connect and
// disconnect sequences and the send path. A port that vanishes while open is closed once and
// connected again as soon as it is back where it was opened, never through another device
// that its number would fall back to meanwhile.
class ModemLink final : public QObject, public ModemSender, public TestCallSender, public PortSwitch
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModemLink)

public:
    using Timing = ModemLinkTiming;

    ModemLink(ModemState &state, ModemRoles roles, const MessageCatalogue &messages,
              OperatorChannel &operatorChannel, TraceSink &trace, const PortCatalogue &ports,
              const Clock &clock, const MonotonicClock &monotonic, const QDir &workDir,
              Timing timing = {}, QObject *parent = nullptr);
    ~ModemLink() override;

    void setComNumber(int n) override { m_comNumber = n; }
    bool PortPresent(int n) const override;
    bool isOpen() const override { return m_port.isOpen(); }
    qint32 baudRate() const { return m_port.baudRate(); }

    bool SendDataToModem(const QString &s) override;
    // "A" sends the time command and ignores phone; anything else goes out as cmd + phone.
    void SendMessageToModem(const QString &cmd, const QString &phone) override;
    static QString timeCommand(qint64 now);

    // Connects when closed, disconnects when open.
    void PortOpenClose() override;
    // The connect button: PortOpenClose when the port exists, else the port-missing message.
    void toggleConnection();
    // Start-up: connects to the chosen port; when it is missing or does not open, looks for it
    // again as for a lost one, so that a controller that comes up after the console is still
    // found without anyone at the screen. Port 0 (none chosen yet) is left to the operator.
    void connectAtStart();
    // Shutdown: closes an open port and records "105", touching nothing else.
    void closeForShutdown();
    QString portMissingMessage() const;

    // The port diagnostics' file names (GSMPort.TraceName and GSMPort.LogName) follow the
    // language; they are entries of the main window's list.
    void registerTranslations(TranslationList &list);
    // A line for "APRO.LOG": now while the port is open, else at the start of its next log.
    void noteInLog(const QString &text) { m_diagnostics.note(text); }

    // True while the port is looked for again, after it was lost or did not come at start-up,
    // until it is back or the operator takes over.
    bool reconnecting() const { return m_lost; }
    // The wait before the next automatic attempt.
    int reconnectDelayMs() const { return m_retryMs; }

signals:
    // The controller went away while connected; the link looks for it again.
    void portLost();
    // The connect button is to show the link connected (or no longer so).
    void connectionShown(bool connected);

private:
    // Where the port is looked for: where it was lost, until it is back or the operator takes
    // over; otherwise (and while waiting for a port that never came) where its number leads now.
    QString portLookup() const;
    void connectSequence(const QString &lookup);
    void disconnectSequence();
    void openPort(const QString &lookup);
    void closePort();
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void onPacket(QByteArrayView content);
    void handleLost();
    // Looks for the port at lookup (where its number leads, when empty) until it is back.
    void waitForPort(const QString &lookup);
    void tryReconnect();
    void cancelReconnect();

    ModemState &m_state;
    ModemRoles m_roles;
    const MessageCatalogue &m_messages;
    OperatorChannel &m_operator;
    bool m_refusalTold = false;
    const PortCatalogue &m_ports;
    const Clock &m_clock;
    Timing m_timing;
    int m_comNumber = 0;
    QSerialPort m_port;
    PacketDetector m_detector;
    ModemDispatcher m_dispatcher;
    PortDiagnostics m_diagnostics;
    QTimer m_reconnect;
    int m_retryMs = 0;
    bool m_lossPending = false;
    bool m_lost = false;
    // Where the port was last opened, and where a port lost after a connect is looked for
    // (empty while waiting for one never connected in this run: its number decides afresh).
    QString m_openedAt;
    QString m_lostAt;
    bool m_settingModemLines = false;
};
