/*
 * Checks PortDiagnostics, which keeps a trace of the bytes sent and received on a port and writes
 * it to files in a working directory. Nothing is recorded until startTrace() is called. write()
 * saves the trace under a name given to setFileNames(), with any directory part stripped. The
 * trace is capped in characters of data, dropping the oldest first.
 */
#include "modem/PortDiagnostics.h"
#include "support/ManualClock.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPortDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    void fileNamesStayInWorkingDirectory_data();
    void fileNamesStayInWorkingDirectory();
    void traceKeepsLastCharacters();
    void offUntilStarted();
};

void TestPortDiagnostics::fileNamesStayInWorkingDirectory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("used");
    QTest::newRow("plain") << u"PORT.TRC"_s << u"PORT.TRC"_s;
    // Only the last path component is kept, so a name can never place the file outside the working
    // directory.
    QTest::newRow("climbing out") << u"../../evil.trc"_s << u"evil.trc"_s;
    QTest::newRow("absolute") << u"/tmp/x.trc"_s << u"x.trc"_s;
    // An empty name, or one with no usable file name such as "..", leaves the default name in
    // place.
    QTest::newRow("empty keeps default") << QString() << u"APRO.TRC"_s;
    QTest::newRow("parent keeps default") << u".."_s << u"APRO.TRC"_s;
}

void TestPortDiagnostics::fileNamesStayInWorkingDirectory()
{
    QFETCH(QString, name);
    QFETCH(QString, used);
    QTemporaryDir dir;
    const QString work = dir.filePath(u"a/b"_s);
    QVERIFY(QDir().mkpath(work));
    ManualClock clock;
    PortDiagnostics diagnostics{QDir(work), clock};
    diagnostics.setFileNames(name, u"PORT.LOG"_s);
    diagnostics.startTrace();
    diagnostics.sent("V");
    QVERIFY(diagnostics.write());
    // Only the trace was started, so the log name is never written and exactly one file appears.
    QCOMPARE(QDir(work).entryList(QDir::Files), QStringList{used});
}

// The cap counts data characters only, not the "< " and "> " prefixes or escape text: 15000 r's, 3
// sent and 3 received bytes leave kTraceChars - 6 r's plus the 6 newer bytes.
void TestPortDiagnostics::traceKeepsLastCharacters()
{
    ManualClock clock;
    PortDiagnostics diagnostics(QDir(), clock);
    diagnostics.startTrace();
    diagnostics.received(QByteArray(15000, 'r'));
    diagnostics.sent("\x02X\x03");
    diagnostics.received(QByteArray(3, 'q'));
    const QByteArray expected =
        "< " + QByteArray(PortDiagnostics::kTraceChars - 6, 'r') + "\n> \\x02X\\x03\n< qqq\n";
    QCOMPARE(diagnostics.traceText(), expected);
}

void TestPortDiagnostics::offUntilStarted()
{
    QTemporaryDir dir;
    ManualClock clock;
    PortDiagnostics diagnostics{QDir(dir.path()), clock};
    diagnostics.sent("V");
    diagnostics.event(u"opened"_s);
    // write() still reports success when there is nothing to write, and creates no files.
    QVERIFY(diagnostics.write());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestPortDiagnostics)
#include "tst_portdiagnostics.moc"
