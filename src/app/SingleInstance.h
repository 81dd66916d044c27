#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

// Keeps one running copy per user. A later copy hands its command line to the running one over a
// local socket and ends; the running one takes nothing from that socket but the hand-over
// message, read up to a bound and within a time limit, and then closes the connection.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    static constexpr qsizetype kMaxHandOverBytes = 64 * 1024;
    static constexpr int kHandOverTimeoutMs = 3000;
    static constexpr int kConnectTimeoutMs = 1000;

    explicit SingleInstance(QString serverName, int handOverTimeoutMs = kHandOverTimeoutMs,
                            QObject *parent = nullptr);

    // One name per user: in the user's private runtime directory when there is one.
    static QString defaultServerName();

    // True when a running copy took the command line; this copy should then end.
    bool handOver(const QStringList &arguments) const;

    // Starts taking hand-overs. A live copy's name is never taken; a leftover one only when
    // replaceLeftover says the caller holds the program folder's lock, so that no copy of that
    // folder can be starting to use it.
    bool listen(bool replaceLeftover);

    QString serverName() const { return m_name; }

signals:
    // A later copy started: the running copy's window should come to the front. Its command
    // line is not used.
    void activationRequested();

private:
    void accept();

    QString m_name;
    int m_handOverTimeoutMs;
    QLocalServer m_server;
};
