#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

class Clock;

// The link's own record while the port is open: the last 10000 characters sent and received
// ("APRO.TRC") and the last 10000 link events ("APRO.LOG"), both written to the working
// directory when the port closes, each replacing the previous close's file.
class PortDiagnostics final
{
public:
    static constexpr qsizetype kTraceChars = 10000;
    static constexpr qsizetype kLogEvents = 10000;

    PortDiagnostics(QDir workDir, const Clock &clock);

    // Connecting starts both records afresh: the log first, then the trace.
    void startLog();
    void startTrace();

    void sent(QByteArrayView bytes);
    void received(QByteArrayView bytes);
    void event(const QString &text);
    // The device refused the modem lines (DTR, RTS), as a pseudo-terminal does. Said once per
    // device and run: in the log now, or at the start of the next log when none runs.
    void modemLinesRefused(const QString &device, const QString &reason);
    // A line for the log now, or at the start of the next log when none runs.
    void note(const QString &text);

    // The file names follow the interface language. They come from a language file, so only
    // their last component is used: the files stay in the working directory.
    void setFileNames(const QString &traceName, const QString &logName);
    QString traceFileName() const { return m_traceName; }
    QString logFileName() const { return m_logName; }

    // Writes both files; false when either could not be written.
    bool write() const;

    // APRO.TRC lines: "> " for sent and "< " for received runs, non-printable bytes as \xNN.
    QByteArray traceText() const;
    QByteArray logText() const;

private:
    void record(char direction, QByteArrayView bytes);

    QDir m_workDir;
    const Clock &m_clock;
    QString m_traceName = QStringLiteral("APRO.TRC");
    QString m_logName = QStringLiteral("APRO.LOG");
    bool m_tracing = false;
    bool m_logging = false;
    // One direction mark per byte, so runs survive trimming from the front.
    QByteArray m_bytes;
    QByteArray m_directions;
    QStringList m_events;
    QStringList m_devicesWithoutLines;
    QStringList m_pendingNotes;
};
