#pragma once

#include "modem/TraceSink.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>

class Clock;

// "trace.txt" in the working directory: the controller's own trace lines, its resets, the GSM
// module's version and every SMS, one CR LF line each, in the 8-bit code page. Written through a
// 128-byte buffer; set aside as "trace_mm_yy.txt" at start-up once it outgrows 10000000 bytes.
// Each line also goes to the trace memo with the PC's time in front.
class TraceFile final : public QObject, public TraceSink
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TraceFile)

public:
    static constexpr qint64 kBlock = 128;
    static constexpr qint64 kRotateAbove = 10000000;
    static constexpr int kMemoLimit = 5000;
    static constexpr int kMemoTrim = 50;
    // The memo is bounded in characters too: a line longer than this is cut in the memo (the
    // file keeps it whole), and the oldest lines go once the memo holds more than kMemoChars.
    static constexpr qsizetype kMemoLineChars = 4096;
    static constexpr qsizetype kMemoChars = 1 << 20;

    TraceFile(QDir workDir, const Clock &clock, QObject *parent = nullptr);
    ~TraceFile() override;

    // Opens "trace.txt" for appending, rotating it first when it is too large. Throws VarnelError
    // when it can be neither opened nor created; the memo still records lines then.
    void open();
    void close();
    bool isOpen() const { return m_file.isOpen(); }

    void TraceWrite(const QString &s) override;
    void flush() override;

    const QStringList &memo() const { return m_memo; }
    int TraceMemoLines() const { return m_memoLines; }

signals:
    void memoAppended(const QString &line);
    // The oldest `count` memo lines were dropped (past the line or the character bound).
    void memoTrimmed(int count);

private:
    void rotate(const QString &path);
    void writeOut(QByteArrayView bytes);

    QDir m_workDir;
    const Clock &m_clock;
    QFile m_file;
    QByteArray m_buffer;
    bool m_failing = false; // the last write failed and was reported
    QStringList m_memo;
    int m_memoLines = 0;
    qsizetype m_memoChars = 0;
};
