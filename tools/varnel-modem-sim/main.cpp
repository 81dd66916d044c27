/*
 * Runs a simulated modem controller on a pseudo-terminal and drives it with commands typed on
 * standard input. Options are parsed into ModemSimulator::Options, and any bad value exits with 2
 * before the line is opened; failing to open or link the line exits with 1. SIGTERM and SIGINT
 * become a byte on a pipe watched by a socket notifier, so the event loop quits from normal code
 * rather than from the handler. The loop also quits when the simulator emits lineLost or standard
 * input ends.
 */
#include "ModemSimulator.h"
#include "PseudoTerminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Self-pipe: the handler writes to index 1 and the notifier reads index 0; both stay -1 until pipe
// succeeds in main.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, so it only writes one byte, which is async-signal-safe; the quit happens
// later in the notifier's slot. A failed write is ignored.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// What may be typed while it runs, as `help` lists it.
constexpr char kCommands[] =
    "sms SENDER TEXT      an SMS from a device, e.g. sms +359888123456 020\n"
    "status HH            a new GSM status byte (two hex digits), reported at once\n"
    "signal HH            a new signal strength (two hex digits), reported at once\n"
    "trace TEXT           a controller trace line, stamped with the current time\n"
    "switch               the \"S\" supervision switch\n"
    "raw CONTENT          any packet content; \\xNN stands for any byte\n"
    "answer PHONE=RULE    one phone's test-call answer: ok, fail or silent\n"
    "stream R N PHONE D   N SMS at R a second from D phones on from PHONE; then a summary\n"
    "help                 this list\n";

// Prefixed with the program name on stderr; used both for option errors and for commands the
// simulator rejects.
void fail(const QString &message)
{
    std::fprintf(stderr, "varnel-modem-sim: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"varnel-modem-sim"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Simulated GSM modem controller on a pseudo-terminal.\nCommands on standard input:\n"_s +
        QString::fromUtf8(kCommands));
    parser.addHelpOption();
    const QCommandLineOption linkOption(u"link"_s, u"Symbolic link to create to the line."_s,
                                        u"path"_s);
    const QCommandLineOption answerOption(u"answer"_s, u"Test-call answer for one phone."_s,
                                          u"phone=ok|fail|silent"_s);
    const QCommandLineOption defaultOption(
        u"default-answer"_s, u"Test-call answer for other phones."_s, u"ok|fail|silent"_s, u"ok"_s);
    const QCommandLineOption statusOption(u"status"_s, u"GSM status byte, two hex digits."_s,
                                          u"HH"_s, u"01"_s);
    const QCommandLineOption signalOption(u"signal"_s, u"Signal strength, two hex digits."_s,
                                          u"HH"_s, u"17"_s);
    const QCommandLineOption delayOption(
        u"delay"_s, u"Milliseconds before test results and registrations."_s, u"ms"_s, u"1000"_s);
    const QCommandLineOption noInputOption(u"no-input"_s,
                                           u"Ignore standard input; run until SIGTERM."_s);
    parser.addOptions({linkOption, answerOption, defaultOption, statusOption, signalOption,
                       delayOption, noInputOption});
    parser.process(app);

    ModemSimulator::Options options;
    // Each --answer is split at its first '=': "0888000001=fail" gives phone "0888000001" and rule
    // "fail". A missing '=' or an unknown rule exits with 2.
    for (const QString &rule : parser.values(answerOption)) {
        const qsizetype eq = rule.indexOf(u'=');
        ModemSimulator::Answer answer;
        if (eq < 0 || !ModemSimulator::parseAnswer(QStringView(rule).mid(eq + 1), answer)) {
            fail(u"bad --answer "_s + rule);
            return 2;
        }
        options.answers.insert(rule.left(eq), answer);
    }
    // Its result is checked below, together with the delay.
    const bool answerOk =
        ModemSimulator::parseAnswer(parser.value(defaultOption), options.defaultAnswer);
    // Pairs each option with its field so status and signal get one check and a message naming the
    // option, e.g. --status takes exactly two hex digits, not "1".
    for (const auto &[option, field] :
         {std::pair{&statusOption, &options.status}, std::pair{&signalOption, &options.signal}}) {
        if (!ModemSimulator::parseHexByte(parser.value(*option), *field)) {
            fail(u"--"_s + option->names().constFirst() +
                 u" takes exactly two hex digits, not \""_s + parser.value(*option) + u'"');
            return 2;
        }
    }
    bool delayOk = false;
    const int delay = parser.value(delayOption).toInt(&delayOk);
    // Zero is accepted; a negative number or a non-number exits with 2.
    if (!answerOk || !delayOk || delay < 0) {
        fail(u"bad option value"_s);
        return 2;
    }
    options.delayMs = delay;

    PseudoTerminal line;
    if (!line.isValid()) {
        fail(line.errorString());
        return 1;
    }
    if (parser.isSet(linkOption) && !line.link(parser.value(linkOption))) {
        fail(line.errorString());
        return 1;
    }
    // The slave path goes to stderr, leaving stdout for the help list.
    std::fprintf(stderr, "varnel-modem-sim: line %s\n", qPrintable(line.slavePath()));

    // The pipe must exist before the handlers are installed, since the handler writes to its end.
    if (::pipe(g_signalPipe) != 0) {
        fail(u"pipe failed"_s);
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });

    ModemSimulator simulator(line, options);
    QObject::connect(&simulator, &ModemSimulator::lineLost, &app, [] { QCoreApplication::quit(); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    // Reads up to 4096 bytes each time stdin is readable. End of input or a read error disables
    // the notifier and quits, so closing stdin ends the run.
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        // Takes each complete line up to '\n' and drops it from pending; a partial line waits
        // there for the next read. A rejected command is reported but does not stop the run.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QString command = QString::fromUtf8(pending.left(end));
            if (command.trimmed() == u"help") {
                std::fputs(kCommands, stdout);
                std::fflush(stdout);
            } else if (!command.trimmed().isEmpty() && !simulator.command(command)) {
                fail(u"not understood: "_s + command + u" (help lists the commands)"_s);
            }
        }
    });
    // With --no-input stdin is never read, so only a signal or lineLost ends the run.
    input.setEnabled(!parser.isSet(noInputOption));

    const int result = app.exec();
    line.close();
    return result;
}
