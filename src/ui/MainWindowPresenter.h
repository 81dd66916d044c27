#pragma once

#include <QObject>
#include <QString>

class Console;

// What the main window shows, worked out from the core's state.
struct MainWindowView
{
    QString statusPane;
    // What to do when there is no port to open; empty otherwise.
    QString hint;
    QString comPane;
    bool comPaneBlinking = true;
    QString playCaption;
    bool playConnected = false; // the connect button shows the link connected
    QString countdown;
    QString gsmStatus;
    bool gsmStatusBlinking = false;
    QString languageButton;
};

// Turns the core's state into the main window's texts and blink states: every second with the
// system tick, and at once when start-up ends, the link connects or goes, the language or the
// port changes.
class MainWindowPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindowPresenter)

public:
    explicit MainWindowPresenter(Console &console, QObject *parent = nullptr);

    const MainWindowView &view() const { return m_view; }
    // The countdown label's text for d seconds to go; a due test that cannot start shows
    // 0:00:00 rather than negative fields.
    QString countdownText(qint64 secondsToGo) const;
    // The administrator window's test times, as read at start-up.
    QString lastTestText() const;
    QString nextTestText() const;

    // The port as the settings now give it, shown at once after the settings window's OK.
    void showPortChosen();

signals:
    void changed();

private:
    void tick();
    QString comPaneText() const;
    QString statusText() const;
    QString hintText() const;

    Console &m_console;
    MainWindowView m_view;
};
