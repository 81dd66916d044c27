// The console against the simulated controller, as the operator sees it: the main window once
// the controller is ready and a device has reported low battery, saved as pictures in both
// languages under build/screenshots/.
#include "app/BlinkingLabel.h"
#include "app/Console.h"
#include "app/ConsoleWindows.h"
#include "app/TFormGSM.h"
#include "common/Clock.h"
#include "common/Table.h"
#include "modem/SteadyClock.h"
#include "storage/GridTableFile.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowInBothLanguages();
};

void TestScreenshots::mainWindowInBothLanguages()
{
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");
    QVERIFY(QFile::copy(bin + QStringLiteral("/English.lng"),
                        programDir.filePath(QStringLiteral("English.lng"))));
    QFile settings(programDir.filePath(QStringLiteral("varnel.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Port]\r\nCOM=1\r\n");
    settings.close();
    Table devices(5);
    devices.setRows(3);
    devices.setCell(0, 1, QStringLiteral("1"));
    devices.setCell(1, 1, QStringLiteral("Сграда А, етаж 2"));
    devices.setCell(2, 1, QStringLiteral("0888000001"));
    devices.setCell(0, 2, QStringLiteral("2"));
    devices.setCell(1, 2, QStringLiteral("Сграда Б, стълбище"));
    devices.setCell(2, 2, QStringLiteral("0888000002"));
    devices.setCell(3, 2, QStringLiteral("1710237600"));
    GridTableFile::save(devices, workingDir.filePath(QStringLiteral("Devices.bin")));

    QDir(programDir.path()).mkpath(QStringLiteral("ports"));
    QProcess simulator;
    simulator.start(bin + QStringLiteral("/varnel-modem-sim"),
                    {QStringLiteral("--link"), programDir.filePath(QStringLiteral("ports/COM1"))});
    QVERIFY(simulator.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(programDir.filePath(QStringLiteral("ports/COM1"))),
                             5000);

    SystemClock clock;
    SteadyClock steady;
    Console::Intervals intervals;
    intervals.firstBackupMs = 3600000;
    Console console({programDir.path(), workingDir.path(), QStringLiteral("varnel")}, clock,
                    steady, intervals);
    ConsoleWindows windows(console);
    TFormGSM &main = windows.mainWindow();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QTRY_COMPARE_WITH_TIMEOUT(main.StatusPane()->text(), QStringLiteral("Готовност"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(main.lblGSMStatus()->text(),
                              QStringLiteral("Статус : GSM модул функционира!"), 10000);
    simulator.write("sms +359888000001 020\n");
    QTRY_COMPARE_WITH_TIMEOUT(main.lblBattStatus()->text(),
                              QStringLiteral("Статус батерия - проблеми"), 10000);

    const QString shots = QDir(bin).absoluteFilePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(shots));
    QVERIFY(main.grab().save(shots + QStringLiteral("/main-bg.png")));

    console.btnLanguageClick();
    QCOMPARE(main.btnLanguage()->text(), QStringLiteral("Bulgarian"));
    QTRY_COMPARE_WITH_TIMEOUT(main.lblGSMStatus()->text().startsWith(QStringLiteral("Status")),
                              true, 3000);
    console.battProblems().CheckBattProblems();
    QVERIFY(!main.lblBattStatus()->text().contains(QStringLiteral("батерия")));
    QVERIFY(main.grab().save(shots + QStringLiteral("/main-en.png")));

    main.close();
    simulator.closeWriteChannel();
    simulator.terminate();
    simulator.waitForFinished(5000);
}

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
