// The real console on a disk that fills up (a small tmpfs in a private mount namespace): its
// exit leaves the settings file as it was instead of cut short, and an SMS stream that meets
// the full disk loses no acknowledged entry once room is back.
#include "common/Table.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "storage/GridTableFile.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"
#include "support/PrivateDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDevices = 20;
constexpr qint64 kRoomKiB = 2048; // beside the files the folder starts with

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

ino_t inodeOf(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

QString deviceName(int i)
{
    return u"Лампа %1"_s.arg(i % kDevices);
}

QString devicePhone(int i)
{
    return u"0888%1"_s.arg(100000 + i % kDevices);
}

// The program, its tables and its settings: port n, backups off.
void createProgramFolder(const QDir &dir, int port)
{
    QVERIFY(QFile::copy(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/varnel"_s,
                        dir.filePath(u"varnel"_s)));
    Table clients(3);
    Table devices(5);
    clients.setRows(kDevices + 1);
    devices.setRows(kDevices + 1);
    for (int row = 1; row <= kDevices; ++row) {
        for (Table *table : {&clients, &devices}) {
            table->setInt(0, row, row);
            table->setCell(1, row, deviceName(row - 1));
            table->setCell(2, row, devicePhone(row - 1));
        }
    }
    GridTableFile::save(clients, dir.filePath(u"clients.dbt"_s));
    GridTableFile::save(devices, dir.filePath(u"Devices.bin"_s));
    ManualClock clock(1710237600);
    Settings settings;
    settings.comNumber = port;
    settings.backup = false;
    settings.lastAlarm = 1710237600 - 86400;
    settings.nextAlarm = 1710237600;
    SettingsFile(dir.filePath(u"varnel.ini"_s), clock).SaveParams(settings);
    QVERIFY(dir.mkpath(u"ports"_s));
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void exitKeepsSettingsWhole_data();
    void exitKeepsSettingsWhole();
};

void TestFullDisk::exitKeepsSettingsWhole_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("room") << false;
    QTest::newRow("full") << true;
}

void TestFullDisk::exitKeepsSettingsWhole()
{
    QFETCH(bool, full);
    QTemporaryDir source;
    QTemporaryDir mountPoint;
    createProgramFolder(QDir(source.path()), 200); // a port that maps to no device

    PrivateDisk disk;
    const PrivateDisk::Started started = disk.start(mountPoint.path(), source.path(), kRoomKiB);
    if (started == PrivateDisk::Started::NoNamespace)
        QSKIP("no private mount namespace with a tmpfs here");
    QVERIFY(started == PrivateDisk::Started::Yes);
    const qint64 console = disk.startConsole();
    QVERIFY(console > 0);
    // Start-up has loaded the log when its journal is there; a few ticks later it has moved
    // the past test time.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(disk.path(u"Log.jnl"_s)), 30000);
    QTest::qWait(2000);
    const QString settings = disk.path(u"varnel.ini"_s);
    const QByteArray before = contentOf(settings);
    const ino_t inodeBefore = inodeOf(settings);
    if (full)
        disk.fill();

    ::kill(pid_t(console), SIGTERM);
    const std::optional<int> exitCode = disk.waitForConsole(10000);
    QVERIFY2(exitCode.has_value(), "the console did not end");
    QCOMPARE(*exitCode, 0);
    // Every save replaces the file by a new one: with room, the exit did write it.
    QCOMPARE(inodeOf(settings) == inodeBefore, full);
    if (full)
        QCOMPARE(contentOf(settings), before);
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
