/*
 * Turns the core's state into the main window's texts and blink flags, held in m_view and
 * announced by changed(), which ConsoleWindows copies onto the window. tick rebuilds almost every
 * field on each system tick and once when the console starts. Between ticks, the connection signal
 * and showPortChosen renew only their own fields. Before start, the view holds the fixed texts set
 * in the constructor.
 */
#include "ui/MainWindowPresenter.h"

#include "common/Clock.h"
#include "common/UnixTime.h"
#include "console/Console.h"

using namespace Qt::StringLiterals;

MainWindowPresenter::MainWindowPresenter(Console &console, QObject *parent)
    : QObject(parent)
    , m_console(console)
{
    const MessageCatalogue &messages = console.messages();
    // These are placeholders until the first tick replaces them.
    m_view.statusPane = messages.text(u"lblstrNotInit");
    m_view.comPane = u"COM1|Baud:115200"_s;
    m_view.playCaption = messages.text(u"lblstrConnect");
    m_view.gsmStatus = u"Състояние"_s;
    m_view.countdown = messages.text(u"lblstrTimeToTest");
    m_view.languageButton = console.language().buttonCaption();

    connect(&console.systemTick(), &SystemTick::ticked, this, &MainWindowPresenter::tick);
    // Every text at once, not with the next second: until then the window would show the
    // texts from before start-up, or in the language just left.
    connect(&console, &Console::started, this, &MainWindowPresenter::tick);
    connect(&console.link(), &ModemLink::connectionShown, this, [this](bool connected) {
        m_view.playCaption =
            m_console.messages().text(connected ? u"lblstrDissconnect" : u"lblstrConnect");
        m_view.playConnected = connected;
        emit changed();
    });
    connect(&console.language(), &LanguageInForce::buttonCaptionChanged, this, [this] {
        m_view.languageButton = m_console.language().buttonCaption();
        // Once started, a full tick renews every text in the new language. Before that, only the
        // caption changes.
        if (m_console.isStarted())
            tick();
        else
            emit changed();
    });
}

QString MainWindowPresenter::statusText() const
{
    // "Готовност" was said when the link connected; with the port closed since, it would tell
    // an unattended console's operator that supervision runs.
    const QString status = m_console.modemState().StatusMsg();
    const MessageCatalogue &messages = m_console.messages();
    // Only the exact ready text is swapped: with the port closed and StatusMsg() equal to
    // lblstrReady, the pane says lblPortNotOpen. Any other status passes through unchanged.
    if (!m_console.link().isOpen() && !status.isEmpty() && status == messages.text(u"lblstrReady"))
        return messages.text(u"lblPortNotOpen");
    return status;
}

QString MainWindowPresenter::hintText() const
{
    if (m_console.link().isOpen())
        return {};
    // Port 0 counts as none chosen, so the hint shows. A chosen port that is present, or an open
    // link, leaves the hint empty.
    const quint16 port = m_console.settings().comNumber;
    if (port != 0 && m_console.link().PortPresent(port))
        return {};
    return m_console.messages().text(u"lblstrChoosePort");
}

QString MainWindowPresenter::comPaneText() const
{
    return u"COM"_s + QString::number(m_console.settings().comNumber) + u"|Baud:"_s +
           QString::number(m_console.link().baudRate());
}

void MainWindowPresenter::showPortChosen()
{
    m_view.comPane = comPaneText();
    m_view.hint = hintText();
    emit changed();
}

void MainWindowPresenter::tick()
{
    const MessageCatalogue &messages = m_console.messages();
    const bool open = m_console.link().isOpen();
    m_view.comPane = comPaneText();
    m_view.statusPane = statusText();
    m_view.hint = hintText();
    // The COM pane blinks exactly while the link is closed.
    m_view.comPaneBlinking = !open;
    m_view.playCaption = messages.text(open ? u"lblstrDissconnect" : u"lblstrConnect");
    // While a test runs the countdown stands still.
    if (!m_console.periodicTest().PeriodicTestStarted())
        m_view.countdown = countdownText(m_console.schedule().secondsToGo(m_console.clock().now()));
    // GSM counts as ready only when the modem reports ready and the link is open; otherwise the
    // status blinks.
    const bool ready = m_console.modemState().gsmReady() && open;
    m_view.gsmStatus = messages.text(ready ? u"lblstrGSMStatusOk" : u"lblstrGSMStatusFail");
    m_view.gsmStatusBlinking = !ready;
    emit changed();
}

QString MainWindowPresenter::countdownText(qint64 secondsToGo) const
{
    const MessageCatalogue &messages = m_console.messages();
    // Overdue times clamp to zero, so the countdown shows 0:00:00. Hours are not zero-padded.
    const qint64 d = std::max<qint64>(0, secondsToGo);
    const qint64 days = d / 86400;
    const QString clock = QString::number((d / 3600) % 24) + u':' +
                          u"%1"_s.arg((d / 60) % 60, 2, 10, QLatin1Char('0')) + u':' +
                          u"%1"_s.arg(d % 60, 2, 10, QLatin1Char('0'));
    QString text = messages.text(u"lblstrTimeToTest");
    // Example: 200000 s gives 2 days, 7 h, 33 min and 20 s, so the plural branch gives the prefix,
    // 2, lblstrDays and 7:33:20. 90061 s gives 1 day and the singular word with 1:01:01.
    if (days > 1)
        text += QString::number(days) + u' ' + messages.text(u"lblstrDays") + u' ' + clock;
    else if (days == 0)
        text += clock;
    else
        text += QString::number(days) + u' ' + messages.text(u"lblstrDay") + u' ' + clock;
    return text;
}

QString MainWindowPresenter::lastTestText() const
{
    // Both dates come from the settings' stored times, not from the schedule object.
    return UnixTime::longFormat(m_console.settings().lastAlarm);
}

QString MainWindowPresenter::nextTestText() const
{
    return UnixTime::longFormat(m_console.settings().nextAlarm);
}
