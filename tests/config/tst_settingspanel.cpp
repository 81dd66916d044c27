/*
 * Tests SettingsPanel, which fills the port list from a function given to it and takes the port
 * number from the text shown, and SettingsCommand, which closes the port while the settings window
 * is up, then saves and reopens it on OK or reopens it on cancel. The panel and the command share
 * one Settings object: the panel writes the list, selection and shown text into it, and apply()
 * turns that text into comNumber. RecordingPort stands in for the port and logs every call, with
 * the window's showing logged as "dialog", so a test can compare the exact order of disconnect,
 * showing, presence check and connect.
 */
#include "common/VarnelError.h"
#include "config/Settings.h"
#include "config/SettingsCommand.h"
#include "config/SettingsFile.h"
#include "config/SettingsPanel.h"
#include "i18n/MessageCatalogue.h"
#include "modem/PortCatalogue.h"
#include "modem/PortSwitch.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records what the settings command asks of the port, and the window's showing, in order.
class RecordingPort : public PortSwitch
{
public:
    // Flipped by PortOpenClose; tests set it first to say whether the port starts connected.
    bool open = false;
    int comNumber = 0;
    QList<int> presentPorts;
    // Mutable so the const PortPresent can log its calls.
    mutable QStringList calls;

    bool isOpen() const override { return open; }
    bool PortPresent(int port) const override
    {
        calls.append(u"PortPresent %1"_s.arg(port));
        return presentPorts.contains(port);
    }
    void setComNumber(int n) override { comNumber = n; }
    // Logs with the number from the last setComNumber, so the entry shows which port a reopen
    // used.
    void PortOpenClose() override
    {
        open = !open;
        calls.append(open ? u"connect COM%1"_s.arg(comNumber) : u"disconnect"_s);
    }
    // The callable captures this, so it must not outlive the RecordingPort; SettingsCommand calls
    // it where it shows the window.
    std::function<void()> showWindow()
    {
        return [this] { calls.append(u"dialog"_s); };
    }
};

} // namespace

class TestSettingsPanel : public QObject
{
    Q_OBJECT

private slots:
    void portNumberFromText_data();
    void portNumberFromText();
    void formShowSelectsCurrentPort_data();
    void formShowSelectsCurrentPort();
    void okTakesPortFromShownText();
    void okWithEmptyPortBoxGivesPortZero();
    void refreshKeepsShownText();
    void catalogueFailureLeavesListEmpty();
    void listsPortsOfTheCatalogue();
    void settingsCommand_data();
    void settingsCommand();
    void failedSaveLeavesPortClosed();
    void cancelReopensAsBefore_data();
    void cancelReopensAsBefore();
};

void TestSettingsPanel::portNumberFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    // The number comes from a "(COMn)" group at the very end of the text; every row that lacks one
    // gives 0.
    QTest::newRow("friendly name") << u"USB Serial Port (COM7)"_s << 7;
    QTest::newRow("two digits") << u"Communications Port (COM13)"_s << 13;
    QTest::newRow("parenthesis earlier in the name")
        << u"Intel(R) Active Management Technology - SOL (COM4)"_s << 4;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("no number") << u"Port (COM)"_s << 0;
    // The group must end the text: anything after it gives 0.
    QTest::newRow("text after the group") << u"Port (COM5) spare"_s << 0;
}

void TestSettingsPanel::portNumberFromText()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(SettingsPanel::portNumberFromText(text), quint16(port));
}

// Rows give the listed entries and the stored port number, and expect the index and shown text
// that fillPortList sets.
void TestSettingsPanel::formShowSelectsCurrentPort_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    const QStringList two{u"Modem (COM13)"_s, u"Serial (COM3)"_s};
    QTest::newRow("port 3 skips port 13") << two << 3 << 1 << two[1];
    QTest::newRow("port 13") << two << 13 << 0 << two[0];
    // Matching is by whole number: port 1 must not select "COM13", so the first entry is chosen,
    // as for a port that is absent.
    QTest::newRow("port 1 does not match port 13") << two << 1 << 0 << two[0];
    QTest::newRow("absent port selects the first") << two << 9 << 0 << two[0];
    // With nothing to select, the index is -1 and the text already shown stays as it was.
    QTest::newRow("empty list selects nothing") << QStringList() << 3 << -1 << u"typed"_s;
}

void TestSettingsPanel::formShowSelectsCurrentPort()
{
    QFETCH(QStringList, entries);
    QFETCH(int, port);
    QFETCH(int, index);
    QFETCH(QString, text);

    Settings settings;
    settings.comNumber = quint16(port);
    settings.setPortText(u"typed"_s);
    // The list is captured by value, so each call returns this row's entries.
    SettingsPanel panel(settings, [entries] { return entries; });
    panel.fillPortList();
    QCOMPARE(settings.portList(), entries);
    QCOMPARE(settings.comIndex(), index);
    QCOMPARE(settings.portText(), text);
}

void TestSettingsPanel::okTakesPortFromShownText()
{
    Settings settings;
    settings.comNumber = 9;
    SettingsPanel panel(settings, [] {
        return QStringList{u"Modem (COM13)"_s, u"Serial (COM3)"_s};
    });
    // Port 9 is absent, so fillPortList selects the first entry; apply then reads 13 from that
    // text, not the stored 9.
    panel.fillPortList();
    panel.apply();
    QCOMPARE(settings.comNumber, quint16(13));
}

void TestSettingsPanel::okWithEmptyPortBoxGivesPortZero()
{
    Settings settings;
    settings.comNumber = 4;
    SettingsPanel panel(settings, [] { return QStringList(); });
    panel.fillPortList();
    panel.apply();
    // An empty list shows nothing, and apply sets 0 in place of the stored 4.
    QCOMPARE(settings.comNumber, quint16(0));
}

void TestSettingsPanel::refreshKeepsShownText()
{
    Settings settings;
    settings.comNumber = 5;
    QStringList present{u"Serial (COM5)"_s};
    // Captured by reference, so changing present alters what the next enumeration returns.
    SettingsPanel panel(settings, [&present] { return present; });
    panel.fillPortList();
    present = {u"Other (COM8)"_s};
    // Re-enumerating swaps the list but leaves the shown text, so apply still yields 5 although
    // COM5 is no longer listed.
    panel.EnumerateCOMPorts();
    QCOMPARE(settings.portList(), present);
    QCOMPARE(settings.portText(), u"Serial (COM5)"_s);

    panel.apply();
    QCOMPARE(settings.comNumber, quint16(5));
}

void TestSettingsPanel::catalogueFailureLeavesListEmpty()
{
    Settings settings;
    settings.setPortList({u"Old (COM1)"_s});
    SettingsPanel panel(settings,
                        []() -> QStringList { throw VarnelError(u"Access is denied"_s); });
    // The exception passes out of fillPortList, and the old list has been emptied before it does.
    QVERIFY_THROWS_EXCEPTION(VarnelError, panel.fillPortList());
    QVERIFY(settings.portList().isEmpty());
}

void TestSettingsPanel::listsPortsOfTheCatalogue()
{
    // The operator's mapping of a port number to a device, as the catalogue reads it.
    QTemporaryDir program;
    QVERIFY(QDir(program.path()).mkdir(u"ports"_s));
    // A symbolic link named COM200 in "ports" is what PortCatalogue reads as port 200.
    QVERIFY(QFile::link(u"/dev/null"_s, program.filePath(u"ports/COM200"_s)));
    const PortCatalogue catalogue(QDir(program.path()));

    Settings settings;
    settings.comNumber = 200;
    MessageCatalogue messages;
    SettingsPanel panel(settings, SettingsPanel::presentPortsOf(catalogue, messages));
    panel.fillPortList();
    QVERIFY(settings.comIndex() >= 0);
    QVERIFY2(settings.portText().endsWith(u"(COM200)"_s), qPrintable(settings.portText()));
    // Named with what it is, in the language in force.
    QCOMPARE(settings.portText(), u"/dev/null — връзка (COM200)"_s);
    // Replaces the catalogue text the entry name uses; the next fill shows it, so names are built
    // at each fill rather than kept from the first.
    messages.setText(u"AdminForm", 93, u"link"_s);
    panel.fillPortList();
    QCOMPARE(settings.portText(), u"/dev/null — link (COM200)"_s);
    panel.apply();
    QCOMPARE(settings.comNumber, quint16(200));
}

void TestSettingsPanel::settingsCommand_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("saved");

    // No settingsCancelled call is made in this test, so an unconfirmed window leaves the port as
    // openSettings left it: closed.
    QTest::newRow("connected, cancelled: the port stays closed")
        << true << false << true << QStringList{u"disconnect"_s, u"dialog"_s} << false;
    QTest::newRow("connected, confirmed, port present: reconnects")
        << true << true << true
        << QStringList{u"disconnect"_s, u"dialog"_s, u"PortPresent 3"_s, u"connect COM3"_s} << true;
    // A port that is not present is still saved, but PortPresent answers no, so no connect
    // follows.
    QTest::newRow("disconnected, confirmed, port absent: saved, stays closed")
        << false << true << false << QStringList{u"dialog"_s, u"PortPresent 3"_s} << true;
}

void TestSettingsPanel::settingsCommand()
{
    QFETCH(bool, connected);
    QFETCH(bool, confirmed);
    QFETCH(bool, present);
    QFETCH(QStringList, calls);
    QFETCH(bool, saved);

    // A fresh folder, so the file's existence shows whether a save happened.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"varnel.ini"_s);
    ManualClock clock(1700000000);
    SettingsFile file(fileName, clock);
    Settings settings;
    settings.comNumber = 3;
    RecordingPort host;
    host.open = connected;
    if (present)
        host.presentPorts = {3};

    SettingsCommand command(host, file, settings, host.showWindow());
    // openSettings closes an open port before showing the window, hence "disconnect" before
    // "dialog".
    command.openSettings();
    if (confirmed)
        command.settingsAccepted();
    QCOMPARE(host.calls, calls);
    QCOMPARE(QFile::exists(fileName), saved);
    if (saved)
        QCOMPARE(IniFile(fileName).readInteger(u"Port", u"COM", 0), 3);
}

void TestSettingsPanel::failedSaveLeavesPortClosed()
{
    QTemporaryDir dir;
    // The "blocker" file makes the settings folder unusable, so the save in settingsAccepted
    // throws.
    QFile blocker(dir.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ManualClock clock(1700000000);
    SettingsFile file(dir.filePath(u"blocker/varnel.ini"_s), clock);
    Settings settings;
    settings.comNumber = 3;
    RecordingPort host;
    host.open = true;
    host.presentPorts = {3};

    SettingsCommand command(host, file, settings, host.showWindow());
    command.openSettings();
    QVERIFY_THROWS_EXCEPTION(VarnelError, command.settingsAccepted());
    // The throw comes before the presence check and the reopen, so the port stays closed.
    QCOMPARE(host.calls, (QStringList{u"disconnect"_s, u"dialog"_s}));
    QVERIFY(!host.open);
}

void TestSettingsPanel::cancelReopensAsBefore_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("connected, cancelled: reopened on the port it had")
        << true << QStringList{u"cancel"_s}
        << QStringList{u"disconnect"_s, u"dialog"_s, u"connect COM3"_s};
    QTest::newRow("closed, cancelled: stays closed")
        << false << QStringList{u"cancel"_s} << QStringList{u"dialog"_s};
    // The window's rejected comes once per showing; a second one has nothing to reopen.
    QTest::newRow("connected, cancelled twice: reopened once")
        << true << QStringList{u"cancel"_s, u"cancel"_s}
        << QStringList{u"disconnect"_s, u"dialog"_s, u"connect COM3"_s};
    // After OK, a cancel finds nothing to reopen: the log ends with the connect that OK made.
    QTest::newRow("connected, confirmed, then a stray cancel: nothing more")
        << true << QStringList{u"ok"_s, u"cancel"_s}
        << QStringList{u"disconnect"_s, u"dialog"_s, u"PortPresent 3"_s, u"connect COM3"_s};
}

void TestSettingsPanel::cancelReopensAsBefore()
{
    QFETCH(bool, connected);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, calls);

    QTemporaryDir dir;
    ManualClock clock(1700000000);
    SettingsFile file(dir.filePath(u"varnel.ini"_s), clock);
    Settings settings;
    settings.comNumber = 3;
    RecordingPort host;
    host.open = connected;
    // The log names the number the port holds, so "connect COM3" in the expected calls shows that
    // the COM5 text abandoned in the window was not passed on.
    host.comNumber = 3;
    host.presentPorts = {3};

    SettingsCommand command(host, file, settings, host.showWindow());
    command.openSettings();
    // Values changed in the window and abandoned do not move the port.
    settings.setPortText(u"Serial (COM5)"_s);
    for (const QString &answer : answers) {
        if (answer == u"ok")
            command.settingsAccepted();
        else
            command.settingsCancelled();
    }
    QCOMPARE(host.calls, calls);
    // Whatever the answers, the port ends as it began.
    QCOMPARE(host.open, connected);
}

QTEST_GUILESS_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
