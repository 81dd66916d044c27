/*
 * Forwards operator reports and link events to standard error through write, each with its own
 * priority.
 */
#include "app/StderrLog.h"

#include "console/Console.h"

#include <cstdio>

using namespace Qt::StringLiterals;

StderrLog::StderrLog(Console &console, QObject *parent)
    : QObject(parent)
{
    connect(&console.operatorChannel(), &OperatorChannel::reported, this,
            [](const QString &message) { write(Priority::Error, message); });
    connect(&console.link(), &ModemLink::connectionShown, this, [&console](bool connected) {
        write(Priority::Info, u"COM%1 %2"_s.arg(console.settings().comNumber)
                                  .arg(connected ? u"connected"_s : u"disconnected"_s));
    });
    connect(&console.link(), &ModemLink::portLost, this, [&console] {
        write(Priority::Warning,
              u"COM%1 lost; looking for it again"_s.arg(console.settings().comNumber));
    });
}

void StderrLog::write(Priority priority, QStringView message)
{
    // An error "Port\nbusy", for example, becomes "<3>varnel: Port busy", because simplified turns
    // line breaks into single spaces.
    const QByteArray bytes = '<' + QByteArray::number(int(priority)) +
                             ">varnel: " + message.toString().simplified().toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    // Flushed at once, so each line reaches the journal even if the process ends right after.
    std::fflush(stderr);
}
