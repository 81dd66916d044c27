/*
 * Checks the WindowFit event filter on a 1024×768 offscreen screen: windows and dialogs of given
 * sizes, plus the console's own main and info windows, must land inside the screen's available
 * geometry. main writes a one-screen JSON config to a temporary directory and points
 * QT_QPA_PLATFORM at it before QApplication exists. initTestCase confirms the screen and installs
 * a single WindowFit filter on the whole application, so every window shown in these tests passes
 * through it.
 */
#include "console/Console.h"
#include "modem/SteadyClock.h"
#include "support/ManualClock.h"
#include "ui/ConsoleWindows.h"
#include "ui/TFormGSM.h"
#include "ui/TInfoForm.h"
#include "ui/WindowFit.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Windows on a 1024×768 screen, as an operator's older display: the main window is designed
// taller than that.
class TestWindowFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsFitTheFreeArea_data();
    void windowsFitTheFreeArea();
    void consoleWindowsFitAtStart();
};

void TestWindowFit::initTestCase()
{
    // Fails at once if the offscreen platform did not take the screen config, since every size
    // expectation below depends on 1024×768.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
    qApp->installEventFilter(new WindowFit(this));
}

void TestWindowFit::windowsFitTheFreeArea_data()
{
    QTest::addColumn<QSize>("designed");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("keepsSize");
    QTest::newRow("main window, too tall") << QSize(812, 966) << false << false;
    QTest::newRow("too wide") << QSize(1200, 500) << false << false;
    QTest::newRow("dialog that fits") << QSize(452, 272) << true << true;
    QTest::newRow("dialog, too tall") << QSize(437, 900) << true << false;
}

void TestWindowFit::windowsFitTheFreeArea()
{
    QFETCH(QSize, designed);
    QFETCH(bool, dialog);
    QFETCH(bool, keepsSize);
    QWidget parent;
    parent.resize(400, 300);
    // Dialogs get a parent so they show as dialogs of that window; the plain widget is a top-level
    // window of its own.
    std::unique_ptr<QWidget> window =
        dialog ? std::make_unique<QDialog>(&parent) : std::make_unique<QWidget>();
    window->resize(designed);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QRect free = window->screen()->availableGeometry();
    QVERIFY2(free.contains(window->frameGeometry()),
             qPrintable(u"%1,%2 %3x%4"_s.arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())));
    // Only the 452×272 dialog fits unchanged; each other row is too tall or too wide, so its size
    // must change.
    if (keepsSize)
        QCOMPARE(window->size(), designed);
    else
        QVERIFY(window->size() != designed);
    // Only the side that did not fit gives way.
    if (designed.width() <= free.width() - 2 * WindowFit::kBorderAllowance)
        QCOMPARE(window->width(), designed.width());
}

void TestWindowFit::consoleWindowsFitAtStart()
{
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    // The system tick and the first backup are set 3 600 000 ms (an hour) away, well beyond this
    // test's run.
    ManualClock clock{1710237600};
    SteadyClock steady;
    Console::Intervals intervals;
    intervals.systemTickMs = 3600000;
    intervals.firstBackupMs = 3600000;
    Console console(Console::Paths{programDir.path(), workingDir.path(), u"varnel"_s, {}, false},
                    clock, steady, intervals);
    ConsoleWindows windows(console);
    TFormGSM &main = windows.mainWindow();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect free = main.screen()->availableGeometry();
    QVERIFY(free.contains(main.frameGeometry()));
    // The status bar is on the screen, not cut off below it.
    const QRect bar(main.statusBar()->mapToGlobal(QPoint(0, 0)), main.statusBar()->size());
    QVERIFY(free.contains(bar));

    TInfoForm &info = windows.infoForm();
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    // The info form keeps its designed 452×272, the same size as the "dialog that fits" row.
    QCOMPARE(info.size(), QSize(452, 272));
    info.close();
    main.close();
}

int main(int argc, char *argv[])
{
    QTemporaryDir configDir;
    const QString config = configDir.filePath(u"screen.json"_s);
    QFile file(config);
    // Without the screen config the size expectations cannot hold, so the program exits with 1
    // before any test runs.
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
    file.close();
    // Must be set before QApplication is constructed, because the platform plugin and its options
    // are read then.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
