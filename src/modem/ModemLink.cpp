#include "modem/ModemLink.h"

#include "common/Clock.h"
#include "common/CodePage.h"
#include "common/ErrorMessage.h"
#include "common/OperatorChannel.h"
#include "common/VarnelError.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslationList.h"
#include "modem/ModemState.h"
#include "modem/PortCatalogue.h"

#include <QThread>

#include <utility>

#ifndef Q_OS_WIN
#include <poll.h>

using namespace Qt::StringLiterals;
#endif

namespace {
constexpr qint32 kBaud = 115200;
constexpr qint64 kBufferSize = 4096;
const QString kNoDevice;
} // namespace

ModemLink::ModemLink(ModemState &state, ModemRoles roles, const MessageCatalogue &messages,
                     OperatorChannel &operatorChannel, TraceSink &trace, const PortCatalogue &ports,
                     const Clock &clock, const MonotonicClock &monotonic, const QDir &workDir,
                     Timing timing, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_roles(roles)
    , m_messages(messages)
    , m_operator(operatorChannel)
    , m_ports(ports)
    , m_clock(clock)
    , m_timing(timing)
    , m_detector(
          monotonic, [this](QByteArrayView content) { onPacket(content); },
          [this](PacketDetector::Abandon why, qsizetype collected) {
              m_diagnostics.event((why == PacketDetector::Abandon::TimedOut
                                       ? u"packet timed out, dropped "_s
                                       : u"packet too long, dropped "_s) +
                                  QString::number(collected) + u" bytes"_s);
          })
    , m_dispatcher(state, roles, *this, trace)
    , m_diagnostics(workDir, clock)
{
    m_port.setBaudRate(kBaud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(kBufferSize);
    connect(&m_port, &QSerialPort::readyRead, this, &ModemLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &ModemLink::onErrorOccurred);
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &ModemLink::tryReconnect);
}

ModemLink::~ModemLink()
{
    // The state object may already be gone at exit; only the port and its record are ours.
    if (m_port.isOpen()) {
        m_port.close();
        m_diagnostics.write();
    }
}

bool ModemLink::PortPresent(int n) const
{
    return m_ports.PortPresent(n);
}

QString ModemLink::portMissingMessage() const
{
    return m_messages.text(u"lblstrPort") + QString::number(m_comNumber) +
           m_messages.text(u"lblstrNotFound");
}

void ModemLink::registerTranslations(TranslationList &list)
{
    list.add(43, u"GSMPort.TraceName"_s, m_diagnostics.traceFileName(), [this](const QString &t) {
        m_diagnostics.setFileNames(t, m_diagnostics.logFileName());
    });
    list.add(44, u"GSMPort.LogName"_s, m_diagnostics.logFileName(), [this](const QString &t) {
        m_diagnostics.setFileNames(m_diagnostics.traceFileName(), t);
    });
}

QString ModemLink::timeCommand(qint64 now)
{
    // Exactly 8 digits until 2106; wider values are written whole rather than cut.
    return u'A' + QString::number(static_cast<quint64>(now), 16).toUpper().rightJustified(8, u'0');
}

void ModemLink::SendMessageToModem(const QString &cmd, const QString &phone)
{
    SendDataToModem(cmd == u"A" ? timeCommand(m_clock.now()) : cmd + phone);
}

QString ModemLink::portLookup() const
{
    return m_lost && !m_lostAt.isEmpty() ? m_lostAt : m_ports.lookupPath(m_comNumber);
}

bool ModemLink::SendDataToModem(const QString &s)
{
    // An open port needs no lookup per send: a device that goes away shows as an error or a
    // hang-up on the line itself, which the lost-port handling takes.
    if (!m_port.isOpen()) {
        const QString lookup = portLookup();
        if (!m_ports.presentAt(lookup)) {
            m_operator.report(portMissingMessage());
            return false;
        }
        // Only the port opens here: no event, no commands, the button follows on the next tick.
        QThread::msleep(static_cast<unsigned long>(m_timing.reopenDelayMs));
        openPort(lookup);
        m_lost = false;
    }
    const QByteArray frame = '\x02' + CodePage::encode(s) + '\x03';
    if (m_port.write(frame) != frame.size())
        throw VarnelError(m_port.errorString());
    m_diagnostics.sent(frame);
    m_diagnostics.event(u"sent "_s + QString::number(frame.size()) + u" bytes"_s);
    m_port.flush();
    return true;
}

void ModemLink::openPort(const QString &lookup)
{
    m_openedAt = lookup;
    const QString device = m_ports.deviceAt(lookup);
    m_port.setPortName(device);
    m_lossPending = false;
    if (!m_port.open(QIODevice::ReadWrite)) {
        // Said plainly, once a run: outside group "dialout" every retry would fail the same way.
        if (!PortCatalogue::mayOpen(device) && !std::exchange(m_refusalTold, true))
            m_operator.report(VarnelError::format(m_messages.text(u"lblstrPortDialout"), {device}));
        throw VarnelError(m_port.errorString());
    }
    // A pseudo-terminal refuses the modem lines; the controller does not need them to talk.
    // Qt reports each refusal as an error: the record notes it once per device instead.
    m_settingModemLines = true;
    const bool dtrSet = m_port.setDataTerminalReady(true);
    const bool rtsSet = m_port.setRequestToSend(true);
    m_settingModemLines = false;
    if (!dtrSet || !rtsSet) {
        m_diagnostics.modemLinesRefused(m_port.portName(), m_port.errorString());
        m_port.clearError();
    }
    m_port.clear();
    m_detector.reset();
    m_state.setPortOpen(true);
    m_diagnostics.event(u"opened "_s + m_port.portName());
}

void ModemLink::closePort()
{
    m_port.close();
    m_detector.reset();
    m_state.setPortOpen(false);
    m_diagnostics.event(u"closed"_s);
    m_diagnostics.write();
}

void ModemLink::PortOpenClose()
{
    // The operator (or the settings window) takes over from an automatic reconnect.
    cancelReconnect();
    if (m_port.isOpen())
        disconnectSequence();
    else
        connectSequence(m_ports.lookupPath(m_comNumber));
}

void ModemLink::toggleConnection()
{
    if (PortPresent(m_comNumber))
        PortOpenClose();
    else
        m_operator.report(portMissingMessage());
}

void ModemLink::connectAtStart()
{
    if (m_comNumber == 0)
        return;
    if (m_ports.presentAt(m_ports.lookupPath(m_comNumber))) {
        PortOpenClose();
        if (m_port.isOpen())
            return;
    }
    // Not where it was lost but wherever the number leads: its link may appear only now.
    waitForPort(QString());
}

void ModemLink::connectSequence(const QString &lookup)
{
    bool buttonShown = false;
    try {
        m_state.setGSMStatus(0);
        m_roles.log.AddToLog(u"104", kNoDevice);
        m_state.setStatusMsg(m_messages.text(u"lblstrReady"));
        openPort(lookup);
        buttonShown = true;
        emit connectionShown(true);
        SendMessageToModem(u"A"_s, QString());
        m_roles.supervision.pauseForConnect();
        m_diagnostics.startLog();
        m_diagnostics.startTrace();
        m_roles.supervision.resumeAfterConnect();
        SendDataToModem(u"V"_s);
    } catch (const std::exception &) {
        // "104" stays recorded; the port is left closed so the operator can simply retry. The
        // status pane says it failed, for every attempt of a reconnect too, so no error box;
        // the reason goes to the port's log.
        const QString why = ErrorMessage::ofCurrentException();
        if (m_port.isOpen())
            closePort();
        if (buttonShown)
            emit connectionShown(false);
        m_state.setGSMStatus(0);
        m_state.setStatusMsg(m_messages.text(u"lblstrNotReadyMissing"));
        m_diagnostics.note(u"connect failed: "_s + why);
    }
}

void ModemLink::disconnectSequence()
{
    closePort();
    emit connectionShown(false);
    m_roles.log.AddToLog(u"105", kNoDevice);
    m_state.setGSMStatus(0);
}

void ModemLink::closeForShutdown()
{
    cancelReconnect();
    if (!m_port.isOpen())
        return;
    closePort();
    m_roles.log.AddToLog(u"105", kNoDevice);
}

void ModemLink::onReadyRead()
{
    // What this one read brought, and back to the event loop: bytes that arrive meanwhile
    // come with the next notification, so a flood of packets never holds the window longer
    // than one read's worth.
    if (!m_port.isOpen())
        return;
    const QByteArray bytes = m_port.readAll();
    if (bytes.isEmpty()) {
#ifndef Q_OS_WIN
        // Readable with nothing to read: the device hung up.
        pollfd pfd{static_cast<int>(m_port.handle()), POLLIN, 0};
        if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
            onErrorOccurred(QSerialPort::ResourceError);
#endif
        return;
    }
    m_diagnostics.received(bytes);
    m_diagnostics.event(u"received "_s + QString::number(bytes.size()) + u" bytes"_s);
    m_detector.feed(bytes);
}

void ModemLink::onPacket(QByteArrayView content)
{
    m_operator.guarded([&] { m_dispatcher.GSMDataPacketStringPacket(content); });
}

void ModemLink::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || !m_port.isOpen() || m_settingModemLines)
        return;
    m_diagnostics.event(u"error "_s + QString::number(error) + u' ' + m_port.errorString());
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    // Qt may report the loss several times and from inside its own notifier; act once, later.
    if (m_lossPending)
        return;
    m_lossPending = true;
    QMetaObject::invokeMethod(this, &ModemLink::handleLost, Qt::QueuedConnection);
}

void ModemLink::handleLost()
{
    if (!m_lossPending || !m_port.isOpen())
        return;
    m_lossPending = false;
    disconnectSequence();
    waitForPort(m_openedAt);
    emit portLost();
}

void ModemLink::waitForPort(const QString &lookup)
{
    m_lostAt = lookup;
    m_lost = true;
    m_retryMs = m_timing.reconnectCheckMs;
    m_reconnect.start(m_retryMs);
}

void ModemLink::tryReconnect()
{
    if (m_port.isOpen())
        return;
    const QString lookup = portLookup();
    if (m_ports.presentAt(lookup)) {
        connectSequence(lookup);
        if (m_port.isOpen()) {
            m_lost = false;
            return;
        }
        // Each failed attempt records "104"; back off so the Event log is not flooded.
        m_retryMs = qMin(m_retryMs * 2, m_timing.reconnectMaxMs);
    }
    m_reconnect.start(m_retryMs);
}

void ModemLink::cancelReconnect()
{
    m_reconnect.stop();
    m_lost = false;
}
