#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal in raw mode, seen from the controller's side (the master). Its own slave
// handle stays open so the line does not hang up while the console closes and reopens the port.
class PseudoTerminal final
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0; }
    const QString &errorString() const { return m_error; }
    int masterFd() const { return m_master; }
    const QString &slavePath() const { return m_slavePath; }

    // Points a symbolic link at the slave, replacing a stale link left by an earlier run.
    bool link(const QString &path);
    // Writes every byte, waiting while the line is full; false when the line is gone.
    bool write(QByteArrayView bytes);
    // Whatever has arrived, without waiting.
    QByteArray readAvailable();
    // Closes both ends and removes the link: to the console this is a pulled-out adapter.
    void close();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    QString m_error;
};
