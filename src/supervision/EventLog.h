#pragma once

#include "common/Table.h"

#include <QObject>
#include <QString>
#include <QStringView>

class Clock;

// The Event log: one row per recorded event (time, device, text), appended in call order, kept
// in "Log.dbt" in the program's directory and capped so it cannot grow without bound.
class EventLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRows = 30000; // header included
    static constexpr int kTrimRows = 5000;
    static constexpr QStringView kFileName = u"Log.dbt";

    EventLog(const Clock &clock, const QString &programDir, QObject *parent = nullptr);

    Table &table() { return m_table; }
    const Table &table() const { return m_table; }
    // Rows of the log including the header row; always equal to the table's row count once an
    // entry has been written or the file loaded.
    int LogCount() const { return m_logCount; }

    // Checked while English is in force; chooses the text of each new entry.
    bool checkLanguage() const { return m_english; }
    void setCheckLanguage(bool english) { m_english = english; }

    // Records the event under code, with dev in the device column when the code carries one.
    // An unknown code records nothing. The time written is the clock's current time.
    void AddToLog(QStringView code, const QString &dev = {});

    // Loads "Log.dbt" when it exists. A file that fails to load is copied aside unchanged, the
    // log starts empty and the load error, naming the file and its copy, is thrown.
    void LoadLog();
    // Writes the whole log, header included; throws when the file cannot be written. The empty
    // log that replaced a file that did not load is not written over it: only once something
    // has been recorded.
    void SaveLog() const;

    QString filePath() const;

signals:
    // One entry was recorded (the log may have been trimmed to make room).
    void entryAdded();

private:
    void resetEmpty();

    const Clock &m_clock;
    QString m_programDir;
    Table m_table;
    int m_logCount = 1;
    bool m_english = false;
    bool m_fileUnread = false;
};
