// The windows over the console core: start-up through the main window's first show, the status
// rows it fills, and a language switch there and back.
#include "common/Table.h"
#include "console/Console.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslatableProperties.h"
#include "modem/SteadyClock.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "supervision/PeriodicTest.h"
#include "supervision/TestProgress.h"
#include "support/ManualClock.h"
#include "support/NamedChild.h"
#include "support/SimulatedController.h"
#include "ui/Confirm.h"
#include "ui/ConsoleWindows.h"
#include "ui/ErrorBox.h"
#include "ui/TAdminForm.h"
#include "ui/TClientsForm.h"
#include "ui/TDevGridForm.h"
#include "ui/TFormGSM.h"
#include "ui/TLogForm.h"
#include "ui/TestProgressDialog.h"
#include "ui/TestSummaryDialog.h"
#include "ui/widgets/BlinkingLabel.h"
#include "ui/widgets/GridView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600; // 12.03.2024 10:00:00

// Two temporary folders stand in for the program and working folders, and the console runs on a
// manual clock that tests set by hand. Optional settings, a device table and the English language
// file are all put in place before the Console is constructed, and the windows are then built over
// it.
struct WindowsFixture
{
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    ManualClock clock{kNow};
    SteadyClock steady;
    std::unique_ptr<Console> console;
    std::unique_ptr<ConsoleWindows> windows;

    // Both the system tick and the first backup are an hour away, so neither fires during a test;
    // tests call SystemTimerTimer themselves.
    static Console::Intervals quietIntervals()
    {
        Console::Intervals intervals;
        intervals.systemTickMs = 3600000;
        intervals.firstBackupMs = 3600000;
        return intervals;
    }

    explicit WindowsFixture(bool withEnglish, const Table *devices = nullptr,
                            const QByteArray &settings = {},
                            const Console::Intervals &intervals = quietIntervals())
    {
        // The settings bytes are written as given, so tests pass INI lines separated by CRLF.
        if (!settings.isEmpty()) {
            QFile file(programDir.filePath(u"varnel.ini"_s));
            if (file.open(QIODevice::WriteOnly))
                file.write(settings);
        }
        if (devices)
            GridTableFile::save(*devices,
                                workingDir.filePath(DeviceTables::kDevicesFileName.toString()));
        // Only tests that switch language ask for the language file, which is copied from the
        // build directory named by the environment.
        if (withEnglish) {
            QFile::copy(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/English.lng"_s,
                        programDir.filePath(u"English.lng"_s));
        }
        console = std::make_unique<Console>(
            Console::Paths{programDir.path(), workingDir.path(), u"varnel"_s, {}, false}, clock,
            steady, intervals);
        windows = std::make_unique<ConsoleWindows>(*console);
    }

    // Members are destroyed in reverse order, so windows goes before console, which it refers to.
    ~WindowsFixture() { windows->mainWindow().close(); }

    TFormGSM &main() { return windows->mainWindow(); }
};

// Each button with a caption in every window open or created: one line per button without a
// mnemonic, and per mnemonic that two buttons of one window share (Alt and the letter would
// reach only one of them). Popups and Qt's own file dialog are not the console's windows, and
// Qt's standard buttons (OK, Cancel) keep Qt's texts: Enter and Escape press them.
QStringList mnemonicFaults()
{
    QStringList faults;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip ||
            qobject_cast<QFileDialog *>(window))
            continue;
        QHash<QKeySequence, QString> taken;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            // Skipped: a standard button inside a button box, a button that belongs to a nested
            // window, and a button with no text.
            const auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
            if (button->window() != window || button->text().isEmpty() ||
                (box && box->standardButton(button) != QDialogButtonBox::NoButton))
                continue;
            const QString where = window->objectName() + u'/' + button->objectName() + u" \""_s +
                                  button->text() + u'"';
            // mnemonic gives Alt plus the letter after the & in the text, or an empty sequence
            // when there is none. For example, "&Отказ" gives Alt+О, and a second button with
            // Alt+О in the same window is reported against the first.
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            if (key.isEmpty())
                faults << where + u": no mnemonic"_s;
            else if (taken.contains(key))
                faults << where + u": "_s + key.toString() + u" as "_s + taken.value(key);
            else
                taken.insert(key, where);
        }
    }
    return faults;
}

// Reads the cells of row 0, the header, in column order.
QStringList headerRow(const Table &table)
{
    QStringList cells;
    for (int col = 0; col < table.cols(); ++col)
        cells << table.cell(col, 0);
    return cells;
}

} // namespace

class TestConsoleWindows : public QObject
{
    Q_OBJECT

private slots:
    void firstShowComesBeforeStartUp();
    void languageRoundTripRestoresBuiltInTexts();
    void mainWindowsListIsComplete();
    void languageSwitchKeepsReportedProblemsAndStatus();
    void closingTheMainWindowSavesLogAndSettings();
    void errorBoxListsWhatComesWhileOpen();
    void boxesFollowTheWindowInFront_data();
    void boxesFollowTheWindowInFront();
    void testOverALostLinkEndsWithNobodyThere();
    void headersSurviveLanguageRoundTrip();
    void periodicTestWindowStaysUpUntilTheEnd();
    void connectFitsTheLogsDateColumn();
    void qtOwnTextsFollowTheLanguageButton();
    void summaryStaysUntilClosedAndHoldsNothing();
    void firstStartPointsAtTheSettings();
    void clockSpeaksTheLanguageFromTheFirstShow();
    void picturesOfTheTestAndTheDeleteQuestion();
    void deviceDatesFollowALanguageSwitch();
    void everyButtonHasAMnemonicOfItsOwn_data();
    void everyButtonHasAMnemonicOfItsOwn();
    void escapeClosesEverySecondaryWindow_data();
    void escapeClosesEverySecondaryWindow();
};

void TestConsoleWindows::firstShowComesBeforeStartUp()
{
    WindowsFixture f(false);
    f.main().show();
    // Shown first, with nothing loaded yet and saying so; start-up follows from the event loop.
    QVERIFY(f.main().isVisible());
    QCOMPARE(f.main().windowTitle(), u"GSM Модем"_s);
    QCOMPARE(namedChild<QLabel>(f.main(), u"StatusPane"_s)->text(), u"Неинициализиран"_s);
    QCOMPARE(f.windows->adminForm().lblNext()->text(), u"lblNext"_s);
    // QTRY_COMPARE lets the event loop carry out start-up.
    QTRY_COMPARE(f.main().windowTitle(), u"Varnel"_s);
    QCOMPARE(namedChild<QLabel>(f.main(), u"lblComTrouble"_s)->text(),
             u"Статус комуникация - няма проблеми"_s);
    // The next test is kNow plus 100 seconds, matching the 0:01:40 left shown after the tick
    // below.
    QCOMPARE(f.windows->adminForm().lblNext()->text(), u"12.03.2024 10:01:40"_s);

    // One manual tick fills the port, time-to-test and GSM rows; the status pane keeps its text.
    f.console->systemTick().SystemTimerTimer();
    QCOMPARE(namedChild<QLabel>(f.main(), u"StatusPane"_s)->text(), u"Неинициализиран"_s);
    // With no settings file the port pane shows COM0 at 115200 baud and blinks.
    QCOMPARE(namedChild<BlinkingLabel>(f.main(), u"COMStatusPane"_s)->text(),
             u"COM0|Baud:115200"_s);
    QVERIFY(namedChild<BlinkingLabel>(f.main(), u"COMStatusPane"_s)->isBlinking());
    QCOMPARE(namedChild<QLabel>(f.main(), u"lblLast"_s)->text(), u"Време до тест : 0:01:40"_s);
    QCOMPARE(namedChild<BlinkingLabel>(f.main(), u"lblGSMStatus"_s)->text(),
             u"Статус : GSM модул не е готов!"_s);
    QVERIFY(namedChild<BlinkingLabel>(f.main(), u"lblGSMStatus"_s)->isBlinking());
}

void TestConsoleWindows::languageRoundTripRestoresBuiltInTexts()
{
    WindowsFixture f(true);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    QCOMPARE(namedChild<QPushButton>(f.main(), u"btnLanguage"_s)->text(), u"&English"_s);
    QTRY_COMPARE(f.main().windowTitle(), u"Varnel"_s);

    // switchLanguage toggles settings().language, and the button then names the other language.
    f.console->commands().switchLanguage();
    QVERIFY(f.console->settings().language);
    QCOMPARE(namedChild<QPushButton>(f.main(), u"btnLanguage"_s)->text(), u"&Bulgarian"_s);
    // The program's name stays the title in every language.
    QCOMPARE(f.main().windowTitle(), u"Varnel"_s);
    QCOMPARE(namedChild<QLabel>(f.main(), u"lblComTrouble"_s)->text(),
             u"Communication status - no problems "_s);
    // The GSM row is rewritten in English only on the next tick, so one is run before it is
    // checked.
    f.console->systemTick().SystemTimerTimer();
    QCOMPARE(namedChild<BlinkingLabel>(f.main(), u"lblGSMStatus"_s)->text().startsWith(u"Status"_s),
             true);

    f.console->commands().switchLanguage();
    QVERIFY(!f.console->settings().language);
    QCOMPARE(namedChild<QPushButton>(f.main(), u"btnLanguage"_s)->text(), u"&English"_s);
    // The label's design text comes back, trailing blank included.
    QCOMPARE(namedChild<QLabel>(f.main(), u"lblComTrouble"_s)->text(),
             u"Статус комуникация - няма проблеми "_s);
    QCOMPARE(f.main().windowTitle(), u"Varnel"_s);
}

void TestConsoleWindows::mainWindowsListIsComplete()
{
    // The window registers its own properties, the link the port diagnostics' file names.
    WindowsFixture f(false);
    QCOMPARE(TranslatableProperties::differences(f.console->translations(), {u"FormGSM"_s}),
             QStringList());
}

void TestConsoleWindows::languageSwitchKeepsReportedProblemsAndStatus()
{
    // One lamp with a weak battery, another that missed its test call.
    Table devices(5);
    // Row 0 is the header and rows 1 and 2 are the devices. Setting the battery column of row 1
    // and the status column of row 2 to kNow flags each as the comment above says.
    devices.setRows(3);
    for (int row : {1, 2}) {
        devices.setInt(DeviceTables::kDeviceNumber, row, row);
        devices.setCell(DeviceTables::kDevicePhone, row, u"088800000%1"_s.arg(row));
    }
    devices.setInt(DeviceTables::kDeviceBattery, 1, kNow);
    devices.setInt(DeviceTables::kDeviceStatus, 2, kNow);
    WindowsFixture f(true, &devices);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    f.console->systemTick().SystemTimerTimer();
    QCOMPARE(namedChild<BlinkingLabel>(f.main(), u"lblBattStatus"_s)->text(),
             u"Статус батерия - проблеми"_s);

    const struct
    {
        QString battery, communication, status;
    } english{u"Battery status - problems"_s, u"Communication status - devices with problems"_s,
              u"Not initialized"_s},
        bulgarian{u"Статус батерия - проблеми"_s, u"Статус комуникация - устройства с проблеми"_s,
                  u"Неинициализиран"_s};
    // Two switches, to English and then back, each checked against the texts of the language just
    // entered. The battery row keeps blinking across both switches.
    for (const auto &expected : {english, bulgarian}) {
        f.console->commands().switchLanguage();
        QCOMPARE(namedChild<BlinkingLabel>(f.main(), u"lblBattStatus"_s)->text(), expected.battery);
        QVERIFY(namedChild<BlinkingLabel>(f.main(), u"lblBattStatus"_s)->isBlinking());
        QCOMPARE(namedChild<QLabel>(f.main(), u"lblComTrouble"_s)->text(), expected.communication);
        // The status pane is rewritten only on a tick, so one is run before its text is compared.
        f.console->systemTick().SystemTimerTimer();
        QCOMPARE(namedChild<QLabel>(f.main(), u"StatusPane"_s)->text(), expected.status);
    }
}

void TestConsoleWindows::closingTheMainWindowSavesLogAndSettings()
{
    WindowsFixture f(false);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    f.console->eventLog().AddToLog(u"104");
    // Closing the main window closes the console, which writes the log and the settings file into
    // the program folder.
    f.main().close();
    QVERIFY(f.console->closed());
    QVERIFY(QFile::exists(f.programDir.filePath(u"Log.dbt"_s)));
    QVERIFY(QFile::exists(f.programDir.filePath(u"varnel.ini"_s)));
}

void TestConsoleWindows::errorBoxListsWhatComesWhileOpen()
{
    WindowsFixture f(false);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    const QString missing = u"Порт COM1 не е намерен! Изберете порт!"_s;
    // A flapping port reports the same thing again and again; the core never waits for a box.
    for (int i = 0; i < 3; ++i)
        f.console->operatorChannel().report(missing);
    f.console->operatorChannel().report(u"<b>Disk full</b>"_s);
    f.console->operatorChannel().report(missing);
    // Five reports give one box holding two distinct messages in first-seen order: the later
    // repeats of the missing port add nothing, and the title counts 2.
    QMessageBox *box = ErrorBox::current();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // One box, every message in it in order, none held back behind it.
    QCOMPARE(box->text(), missing + u"\n\n<b>Disk full</b>"_s);
    QCOMPARE(box->windowTitle(), u"Varnel (2)"_s);
    QCOMPARE(ErrorBox::count(), 2);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->buttons().size(), 1);
    // Over the main window, with the focus; the main window stays usable.
    QCOMPARE(box->parentWidget(), &f.main());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QTRY_COMPARE(QApplication::activeWindow(), box);

    // Once OK is pressed, the next report opens a fresh box whose title carries no count.
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!ErrorBox::current());
    QCOMPARE(ErrorBox::count(), 0);
    // The next message has a box of its own.
    f.console->operatorChannel().report(missing);
    QVERIFY(ErrorBox::current());
    QCOMPARE(ErrorBox::current()->text(), missing);
    QCOMPARE(ErrorBox::current()->windowTitle(), u"Varnel"_s);
    ErrorBox::current()->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!ErrorBox::current());
}

void TestConsoleWindows::boxesFollowTheWindowInFront_data()
{
    // What comes up: an error box or a test's summary. When: while a modal window holds the
    // input (it then closes), or before one opens over the main window.
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("modalFirst");
    QTest::newRow("box, then the modal window closes") << false << true;
    QTest::newRow("box, then a modal window opens") << false << false;
    QTest::newRow("summary, then the modal window closes") << true << true;
    QTest::newRow("summary, then a modal window opens") << true << false;
}

void TestConsoleWindows::boxesFollowTheWindowInFront()
{
    QFETCH(bool, summary);
    QFETCH(bool, modalFirst);
    WindowsFixture f(false);
    f.main().show();
    QTRY_COMPARE(f.main().windowTitle(), u"Varnel"_s);
    QWidget &clients = f.windows->clientsForm();
    auto openClients = [&] {
        clients.show();
        QVERIFY(QTest::qWaitForWindowActive(&clients));
        QCOMPARE(QApplication::activeModalWidget(), &clients);
    };
    // Either reports an error or concludes a test with an empty summary, and returns the window
    // that then appears.
    auto comeUp = [&]() -> QWidget * {
        if (!summary) {
            f.console->operatorChannel().report(u"Disk full"_s);
            return ErrorBox::current();
        }
        emit f.console->periodicTest().concluded(TestSummary{});
        return f.windows->testSummary();
    };
    // Held by QPointer because Escape may delete the box instead of hiding it.
    QPointer<QWidget> box;
    if (modalFirst) {
        openClients();
        box = comeUp();
        QVERIFY(box);
        // Over the modal window, where it can be answered.
        QCOMPARE(box->parentWidget(), &clients);
        QTRY_COMPARE(QApplication::activeWindow(), box.data());
        // Hiding the modal window moves the front back to the main window.
        clients.hide();
    } else {
        box = comeUp();
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), &f.main());
        openClients();
    }
    // Wherever the front went, the box stands over it, open, active and not blocked.
    QWidget *front = modalFirst ? static_cast<QWidget *>(&f.main()) : &clients;
    QTRY_COMPARE(box->parentWidget(), front);
    QVERIFY(box->isVisible());
    // The window system's focus: where the keys go.
    QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
    // Through the window system, which gives a window that a modal one blocks no keys.
    QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    // Escape either deletes the box or hides it; both count.
    QTRY_VERIFY(box.isNull() || !box->isVisible());
    clients.hide();
}

void TestConsoleWindows::testOverALostLinkEndsWithNobodyThere()
{
    Table devices(5);
    devices.setRows(3);
    for (int row : {1, 2}) {
        devices.setInt(DeviceTables::kDeviceNumber, row, row);
        devices.setCell(DeviceTables::kDevicePhone, row, u"088800000%1"_s.arg(row));
    }
    Console::Intervals intervals = WindowsFixture::quietIntervals();
    // A short call wait keeps each unanswered call brief.
    intervals.callWaitMs = 800;
    // The last alarm is 200000 seconds back and the next one an hour ahead, so the tick after the
    // clock moves to kNow + 3600 starts the periodic test.
    WindowsFixture f(false, &devices,
                     "[Port]\r\nCOM=1\r\n[Settings]\r\nSupervision=0\r\nLastAlarm=" +
                         QByteArray::number(kNow - 200000) +
                         "\r\nNextAlarm=" + QByteArray::number(kNow + 3600) + "\r\n",
                     intervals);
    SimulatedController simulator;
    // Both lamps are told to stay silent.
    QVERIFY(simulator.start(f.programDir.path(), {u"0888000001=silent"_s, u"0888000002=silent"_s}));
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    // Waits up to five seconds for GSMStatus to reach 1 before the test starts.
    QTRY_COMPARE_WITH_TIMEOUT(f.console->modemState().GSMStatus(), quint8(1), 5000);
    f.clock.set(kNow + 3600);
    // The spy is made before the tick so it cannot miss a finish that comes early.
    QSignalSpy finished(&f.console->periodicTest(), &PeriodicTest::finished);
    f.console->systemTick().SystemTimerTimer();
    QVERIFY(f.windows->testProgress());

    // The controller goes away during the first call; the second cannot be sent and its box
    // stays up, unanswered.
    simulator.stop();
    QVERIFY(finished.wait(10000));
    QVERIFY(ErrorBox::current());
    QCOMPARE(ErrorBox::current()->text(), u"Порт COM1 не е намерен! Изберете порт!"_s);
    // The next alarm moves to 259200 seconds after the time this test started.
    QCOMPARE(f.console->settings().nextAlarm, kNow + 3600 + 259200);
    const Table &log = f.console->eventLog().table();
    QStringList events;
    for (int row = 1; row < log.rows(); ++row)
        events << log.cell(2, row);
    // Only the events from the test's start onwards are compared: the modem loss, one
    // faulty-device entry for each of the two lamps, and the end.
    QCOMPARE(events.mid(events.indexOf(u"Периодичен тест стартиран"_s)),
             QStringList({u"Периодичен тест стартиран"_s, u"GSM модул разкачен"_s,
                          u"Неизправно устройство"_s, u"Неизправно устройство"_s,
                          u"Периодичен тест завършен"_s}));
    ErrorBox::current()->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!ErrorBox::current());
}

void TestConsoleWindows::headersSurviveLanguageRoundTrip()
{
    WindowsFixture f(true);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    Console &c = *f.console;
    const std::vector<std::pair<const char *, const Table *>> tables{
        {"clients", &c.clientTables().clientTable()},
        {"devices", &c.deviceTables().devices()},
        {"log", &c.eventLog().table()},
        {"problems", &c.commProblems().table()},
        {"battery", &c.battProblems().table()}};
    QList<QStringList> bulgarian;
    // Each header must be complete in Bulgarian; the name labels any failure.
    for (const auto &[name, table] : tables) {
        bulgarian << headerRow(*table);
        QVERIFY2(!headerRow(*table).contains(QString()), name);
    }

    c.commands().switchLanguage();
    // In English every header differs from the Bulgarian one and none is empty; switching back
    // gives the Bulgarian headers cell for cell.
    for (int i = 0; i < int(tables.size()); ++i) {
        QVERIFY2(headerRow(*tables[i].second) != bulgarian[i], tables[i].first);
        QVERIFY2(!headerRow(*tables[i].second).contains(QString()), tables[i].first);
    }
    c.commands().switchLanguage();
    for (int i = 0; i < int(tables.size()); ++i)
        QCOMPARE(headerRow(*tables[i].second), bulgarian[i]);

    // Saving after the round trip writes the Bulgarian header to clients.dbt, read back with three
    // columns.
    c.clientTables().SaveClients();
    c.clientTables().waitForSaves();
    Table saved(3);
    GridTableFile::load(saved, f.programDir.filePath(u"clients.dbt"_s));
    QCOMPARE(headerRow(saved), bulgarian.first());
}

void TestConsoleWindows::periodicTestWindowStaysUpUntilTheEnd()
{
    WindowsFixture f(false);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    PeriodicTest &test = f.console->periodicTest();
    emit test.started(u"Тест...."_s);
    QPointer<TestProgressDialog> progress = f.windows->testProgress();
    QVERIFY(progress);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->windowTitle(), u"Тест...."_s);
    QCOMPARE(QApplication::activeModalWidget(), progress.data());

    // Neither Escape nor close() ends the dialog while the test runs.
    QTest::keyClick(progress, Qt::Key_Escape);
    QVERIFY(!progress->close());
    QVERIFY(progress->isVisible());
    emit test.progressChanged(u"Тест : Сграда А"_s, 50);
    QCOMPARE(progress->bar()->value(), 50);
    QCOMPARE(progress->infoText(), u"Тест : Сграда А"_s);

    // Only finished() removes the dialog. ConsoleWindows drops it at once, and the widget itself
    // goes later, which QTRY on the QPointer waits for.
    emit test.finished();
    QVERIFY(!f.windows->testProgress());
    QTRY_VERIFY(progress.isNull());
}

void TestConsoleWindows::connectFitsTheLogsDateColumn()
{
    WindowsFixture f(false);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    f.console->eventLog().AddToLog(u"104");
    GridView *grid = f.windows->logForm().grid();
    // Narrowing column 0 first makes the refit visible; column 1 must keep its width.
    grid->setColumnWidth(0, 10);
    const int otherWidth = grid->columnWidth(1);

    emit f.console->link().connectionShown(true);
    const QAbstractItemView *view = grid;
    // The refit takes the larger of the content hint and the header hint.
    QCOMPARE(grid->columnWidth(0),
             std::max(view->sizeHintForColumn(0), grid->horizontalHeader()->sectionSizeHint(0)));
    QCOMPARE(grid->columnWidth(1), otherWidth);
}

void TestConsoleWindows::qtOwnTextsFollowTheLanguageButton()
{
    // Qt's texts of the file dialog and of message boxes' buttons, as the operator sees them.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    WindowsFixture f(true);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    // Qt's own Cancel text follows the console's language in both directions.
    QCOMPARE(cancel(), u"Отказ"_s);
    f.console->commands().switchLanguage();
    QCOMPARE(cancel(), u"Cancel"_s);
    f.console->commands().switchLanguage();
    QCOMPARE(cancel(), u"Отказ"_s);
}

void TestConsoleWindows::summaryStaysUntilClosedAndHoldsNothing()
{
    WindowsFixture f(true);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    PeriodicTest &test = f.console->periodicTest();
    emit test.started(u"Тест...."_s);
    TestSummary summary;
    summary.tested = 3;
    summary.passed = 1;
    // The test was cut short after three devices: one passed, one answered with a fault (true),
    // one did not answer (false), and one device was left untested.
    summary.cutShort = true;
    summary.failures = {{u"<i>Офис</i> 1"_s, u"0888000001"_s, true},
                        {u"Склад"_s, u"0888000002"_s, false}};
    summary.untested = {{u"Гараж"_s, u"0888000004"_s}};
    emit test.concluded(summary);
    emit test.finished();
    QVERIFY(!f.windows->testProgress());

    QPointer<TestSummaryDialog> window = f.windows->testSummary();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Not modal, so the rest of the console stays usable while it is up.
    QVERIFY(!window->isModal());
    QVERIFY(QApplication::activeModalWidget() != window.data());
    QCOMPARE(window->outcomeLabel()->text(), u"Тестът е прекъснат."_s);
    QCOMPARE(window->countsLabel()->text(), u"Тествани: 3   Успешни: 1   Неуспешни: 2"_s);
    QCOMPARE(window->failedList()->count(), 2);
    // Which answered with a fault and which did not answer, and what the stop left untested.
    QCOMPARE(window->kindsLabel()->text(), u"С повреда: 1   Без отговор: 1"_s);
    QCOMPARE(window->failedList()->item(0)->text(),
             u"<i>Офис</i> 1   0888000001   (отговори с повреда)"_s);
    QCOMPARE(window->failedList()->item(1)->text(), u"Склад   0888000002   (не отговори)"_s);
    QCOMPARE(window->untestedList()->count(), 1);
    QCOMPARE(window->untestedList()->item(0)->text(), u"Гараж   0888000004"_s);

    // The console goes on meanwhile, the language button included.
    f.console->commands().switchLanguage();
    // Counts and failure reasons change language, while names and phones stay as entered, markup
    // included.
    QCOMPARE(window->countsLabel()->text(), u"Tested: 3   Passed: 1   Failed: 2"_s);
    QCOMPARE(window->failedList()->item(1)->text(), u"Склад   0888000002   (did not answer)"_s);
    QCOMPARE(window->closeButton()->text(), u"&Close"_s);
    window->closeButton()->click();
    QTRY_VERIFY(window.isNull());
    QVERIFY(!f.windows->testSummary());
}

void TestConsoleWindows::firstStartPointsAtTheSettings()
{
    WindowsFixture f(false);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.main()));
    QTRY_COMPARE(f.main().windowTitle(), u"Varnel"_s);
    auto *hint = namedChild<QLabel>(f.main(), u"HintPane"_s);
    // With no settings file, the hint pane is shown and the focus starts on BtnUtilities.
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), u"Изберете порт от Натсройки"_s);
    QCOMPARE(QApplication::focusWidget(), namedChild<QWidget>(f.main(), u"BtnUtilities"_s));
}

void TestConsoleWindows::clockSpeaksTheLanguageFromTheFirstShow()
{
    // Formats the current date in the locale's short date format.
    const auto today = [](const QLocale &locale) {
        return locale.toString(QDate::currentDate(), locale.dateFormat(QLocale::ShortFormat));
    };
    // The machine speaks neither of the console's languages.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    WindowsFixture f(true);
    auto *clock = namedChild<QLabel>(f.main(), u"RzClockStatus1"_s);
    const QString bulgarian = today(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
    // Even before the first show, the clock uses the Bulgarian date rather than the French
    // default.
    QVERIFY2(clock->text().startsWith(bulgarian), qPrintable(clock->text() + u" / "_s + bulgarian));
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    QTRY_COMPARE(f.main().windowTitle(), u"Varnel"_s);

    // At once, not with the clock's next second.
    f.console->commands().switchLanguage();
    // One pass of the event loop is enough for the clock to redraw.
    QCoreApplication::processEvents();
    const QString english = today(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QVERIFY2(clock->text().startsWith(english), qPrintable(clock->text() + u" / "_s + english));
}

void TestConsoleWindows::picturesOfTheTestAndTheDeleteQuestion()
{
    // The windows as the operator meets them, in both languages, under build/screenshots/.
    const QString shots =
        QDir(qEnvironmentVariable("VARNEL_BIN_DIR")).absoluteFilePath(u"../screenshots"_s);
    QVERIFY(QDir().mkpath(shots));
    Table devices(5);
    devices.setRows(2);
    devices.setCell(DeviceTables::kDeviceName, 1, u"Офис „Лозенец“ - стълбище Б"_s);
    devices.setCell(DeviceTables::kDevicePhone, 1, u"0888000001"_s);
    WindowsFixture f(true, &devices);
    f.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
    PeriodicTest &test = f.console->periodicTest();

    // The first round runs in Bulgarian, and one switch before the second makes it English.
    for (const QString &language : {u"bg"_s, u"en"_s}) {
        if (language == u"en")
            f.console->commands().switchLanguage();
        emit test.started(f.console->messages().text(u"lblstrTestGo"));
        TestProgressDialog *progress = f.windows->testProgress();
        QVERIFY(progress);
        QVERIFY(QTest::qWaitForWindowExposed(progress));
        emit test.progressChanged(
            f.console->messages().text(u"lblstrTest") + u"Офис „Лозенец“ - стълбище Б"_s, 24);
        emit test.progressed(
            {12, 50, u"Офис „Лозенец“ - стълбище Б"_s, u"0888000001"_s, 10, 1, 65000});
        // Each image is saved under a name that carries the language code.
        QVERIFY(progress->grab().save(shots + u"/test-running-"_s + language + u".png"_s));

        TestSummary summary;
        summary.tested = 50;
        summary.passed = 48;
        summary.failures = {{u"Офис „Лозенец“ - стълбище Б"_s, u"0888000001"_s},
                            {u"Склад 3"_s, u"0888000042"_s}};
        emit test.concluded(summary);
        emit test.finished();
        QPointer<TestSummaryDialog> window = f.windows->testSummary();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->grab().save(shots + u"/test-summary-"_s + language + u".png"_s));
        window->close();
        QTRY_VERIFY(window.isNull());

        TClientsForm &clients = f.windows->clientsForm();
        f.console->clientTables().clientTable().setRows(2);
        f.console->clientTables().clientTable().setCell(1, 1, u"Офис „Лозенец“ - стълбище Б"_s);
        f.console->clientTables().clientTable().setCell(2, 1, u"0888000001"_s);
        f.console->clientTables().clientTable().setCurrentRow(1);
        clients.show();
        // BtnDeleteRecordClick opens the ConfirmBox question and returns without waiting, so the
        // question is found, grabbed and answered No. The client's phone must still be there
        // afterwards.
        clients.BtnDeleteRecordClick();
        auto *question = clients.findChild<QMessageBox *>(u"ConfirmBox"_s);
        QVERIFY(question);
        QVERIFY(QTest::qWaitForWindowExposed(question));
        QVERIFY(question->text().contains(u"0888000001"_s));
        QVERIFY(question->grab().save(shots + u"/delete-question-"_s + language + u".png"_s));
        question->findChild<QPushButton *>(u"ConfirmNo"_s)->click();
        clients.hide();
        QCOMPARE(f.console->clientTables().clientTable().cell(2, 1), u"0888000001"_s);
    }
}

void TestConsoleWindows::deviceDatesFollowALanguageSwitch()
{
    Table devices(5);
    devices.setRows(2);
    devices.setCell(DeviceTables::kDeviceName, 1, u"Склад 3"_s);
    devices.setCell(DeviceTables::kDevicePhone, 1, u"0888000042"_s);
    devices.setCell(DeviceTables::kDeviceStatus, 1, u"1798491480"_s); // 28.12.2026 20:58
    // English at start-up, whose dates are shorter than Bulgarian ones.
    WindowsFixture f(true, &devices, "[Lang]\r\nLang=1\r\n");
    f.main().show();
    QTRY_COMPARE(f.main().windowTitle(), u"Varnel"_s);
    GridView *grid = f.windows->devGridForm().grid();
    const auto shown = [grid] {
        // Reads the status cell of the first data row as the model displays it.
        return grid->model()->index(0, DeviceTables::kDeviceStatus).data().toString();
    };
    QCOMPARE(shown(), u"28/12/2026 20:58"_s);

    f.console->commands().switchLanguage();
    const QLocale bulgarian(QLocale::Bulgarian, QLocale::Bulgaria);
    const QString inBulgarian = bulgarian.toString(QDate(2026, 12, 28), QLocale::ShortFormat) +
                                u' ' + bulgarian.toString(QTime(20, 58), QLocale::ShortFormat);
    QCOMPARE(shown(), inBulgarian);
    // The column widens for the longer date once the switch is through.
    QTRY_VERIFY2(grid->columnWidth(DeviceTables::kDeviceStatus) >
                     grid->fontMetrics().horizontalAdvance(inBulgarian),
                 qPrintable(inBulgarian));
}

void TestConsoleWindows::everyButtonHasAMnemonicOfItsOwn_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Bulgarian") << false;
    QTest::newRow("English") << true;
}

void TestConsoleWindows::everyButtonHasAMnemonicOfItsOwn()
{
    QFETCH(bool, english);
    WindowsFixture f(true);
    f.main().show();
    QTRY_COMPARE(f.main().windowTitle(), u"Varnel"_s);
    if (english)
        f.console->commands().switchLanguage();
    // settings().language is true for English.
    QCOMPARE(f.console->settings().language, english);

    // The windows that come and go: the test's progress and summary, the delete question and
    // the report's period, each as the console opens it.
    PeriodicTest &test = f.console->periodicTest();
    emit test.started(f.console->messages().text(u"lblstrTestGo"));
    QVERIFY(f.windows->testProgress());
    emit test.concluded(TestSummary{});
    QVERIFY(f.windows->testSummary());
    const MessageCatalogue &messages = f.console->messages();
    // Opens a question over the clients window without waiting for an answer; it is deleted by
    // hand at the end.
    QPointer<QMessageBox> question = Confirm::ask(
        &f.windows->clientsForm(),
        {u"?"_s, messages.text(u"lblstrAskYes"), messages.text(u"lblstrAskNo")}, [] {});
    QStringList faults;
    bool reportSeen = false;
    // The report button opens a modal window, and click() returns only after it closes. The check
    // therefore runs from a zero-delay timer inside that window's loop, while every window is
    // open, and it closes the report afterwards.
    QTimer::singleShot(0, this, [&] {
        QWidget *report = QApplication::activeModalWidget();
        reportSeen = report && report->parentWidget() == &f.windows->logForm();
        faults = mnemonicFaults();
        if (report)
            report->close();
    });
    f.windows->logForm().BtnReport()->click();
    QVERIFY(reportSeen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

    // Ending the test lets its progress dialog go before the next row builds a new fixture.
    emit test.finished();
    delete question.data();
}

void TestConsoleWindows::escapeClosesEverySecondaryWindow_data()
{
    QTest::addColumn<QString>("window");
    // The object names of the secondary windows, one data row each.
    for (const char *name :
         {"AdminForm", "DevGridForm", "LogForm", "BattForm", "InfoForm", "ArchiveForm",
          "ClientsForm", "SettingsForm", "AlertsForm", "MqttForm"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestConsoleWindows::escapeClosesEverySecondaryWindow()
{
    QFETCH(QString, window);
    WindowsFixture f(false);
    f.main().show();
    QTRY_COMPARE(f.main().windowTitle(), u"Varnel"_s);
    QWidget *shown = nullptr;
    // Finds the window by its object name among the top-level widgets; if several match, the last
    // one wins.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == window)
            shown = top;
    }
    QVERIFY(shown);
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    // Wherever the window puts the focus when it opens.
    QWidget *focus = shown->focusWidget();
    QTest::keyClick(focus ? focus : shown, Qt::Key_Escape);
    QTRY_VERIFY(!shown->isVisible());
    // Escape closes only the secondary window, and the main window stays up.
    QVERIFY(f.main().isVisible());
}

QTEST_MAIN(TestConsoleWindows)
#include "tst_consolewindows.moc"
