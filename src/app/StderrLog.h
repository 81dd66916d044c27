#pragma once

#include <QObject>
#include <QStringView>

class Console;

// Every message for the operator and every link event also goes to standard error, one line
// each with a syslog priority prefix, so that the journal of a service manager files them by
// priority ("journalctl --user -u varnel -p err"). The messages come from the console's one error
// channel and the link; neither ever carries a password.
class StderrLog final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StderrLog)

public:
    enum class Priority { Error = 3, Warning = 4, Info = 6 };

    explicit StderrLog(Console &console, QObject *parent = nullptr);

    // One line, whatever line breaks the message holds.
    static void write(Priority priority, QStringView message);
};
