// The real console on a disk that fills up (a small tmpfs in a private mount namespace): its
// exit leaves the settings file as it was instead of cut short, and an SMS stream that meets
// the full disk loses no acknowledged entry once room is back.
#include "common/OperatorChannel.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"
#include "support/PrivateDisk.h"
#include "support/SiteTables.h"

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

const SiteTables kSite{kDevices};

// The program, its tables and its settings: port n, backups off.
void createProgramFolder(const QDir &dir, int port)
{
    QVERIFY(QFile::copy(qEnvironmentVariable("VARNEL_BIN_DIR") + u"/varnel"_s,
                        dir.filePath(u"varnel"_s)));
    kSite.write(dir);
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
    void acknowledgedEntriesOutlastFullDisk();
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

void TestFullDisk::acknowledgedEntriesOutlastFullDisk()
{
    QTemporaryDir source;
    QTemporaryDir mountPoint;
    createProgramFolder(QDir(source.path()), 1);
    PrivateDisk disk;
    const PrivateDisk::Started started = disk.start(mountPoint.path(), source.path(), kRoomKiB);
    if (started == PrivateDisk::Started::NoNamespace)
        QSKIP("no private mount namespace with a tmpfs here");
    QVERIFY(started == PrivateDisk::Started::Yes);

    const QString bin = qEnvironmentVariable("VARNEL_BIN_DIR");
    QProcess simulator;
    simulator.start(bin + u"/varnel-modem-sim"_s, {u"--link"_s, disk.path(u"ports/COM1"_s)});
    QVERIFY(simulator.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(disk.path(u"ports/COM1"_s)).isSymLink(), 5000);
    const qint64 console = disk.startConsole();
    QVERIFY(console > 0);
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += simulator.readAllStandardOutput()).contains("\n< "), 15000);

    // 50 SMS a second: two seconds with room, five with a full disk, two with room again.
    int sent = 0;
    int acknowledged = 0;
    QByteArray pending;
    const auto readAcknowledgements = [&] {
        pending += simulator.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            if (pending.left(end).trimmed() == "< X")
                ++acknowledged;
            pending.remove(0, end + 1);
        }
    };
    QElapsedTimer clock;
    clock.start();
    bool filled = false;
    bool freed = false;
    while (clock.elapsed() < 9000) {
        if (!filled && clock.elapsed() >= 2000) {
            disk.fill();
            filled = true;
        }
        if (!freed && clock.elapsed() >= 7000) {
            disk.free();
            freed = true;
        }
        if (clock.elapsed() >= qint64(sent) * 20) {
            simulator.write("sms +359" + kSite.phone(sent).mid(1).toLatin1() + " 020\n");
            ++sent;
        }
        QTest::qWait(2);
        readAcknowledgements();
    }
    QTest::qWait(500);
    readAcknowledgements();
    ::kill(pid_t(console), SIGTERM);
    const std::optional<int> exitCode = disk.waitForConsole(15000);
    QVERIFY2(exitCode.has_value(), "the console did not end");
    simulator.closeWriteChannel();
    simulator.terminate();
    simulator.waitForFinished(5000);
    QVERIFY2(acknowledged > 300, qPrintable(u"only %1 SMS acknowledged"_s.arg(acknowledged)));

    ManualClock clockForLoad(0);
    OperatorChannel reports;
    EventLog log(clockForLoad, disk.path(QString()), reports);
    log.LoadLog();
    QStringList names;
    for (int row = 1; row < log.table().rows(); ++row) {
        if (log.table().cell(2, row) == u"Ниско батерийно захранване"_s)
            names << log.table().cell(1, row);
    }
    qInfo("%d SMS sent, %d acknowledged, %lld recorded", sent, acknowledged, qint64(names.size()));
    QVERIFY2(
        names.size() >= acknowledged,
        qPrintable(u"%1 entries for %2 acknowledged SMS"_s.arg(names.size()).arg(acknowledged)));
    for (int j = 0; j < names.size(); ++j)
        QCOMPARE(names[j], kSite.name(j));
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
