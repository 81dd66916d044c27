// A restore killed outright at each step of its commit: the console runs in a child process
// (this program again, as "--restore-child"), strace kills it on entering the N-th call of a
// kind on its window thread, and the next start finds the client table, the Event log and the
// Device table all from the archive or all as they were, tells the operator which, and leaves
// no staged folder and no record of the restore behind.
#include "console/Console.h"

#include "common/SystemClock.h"
#include "common/Table.h"
#include "modem/SteadyClock.h"
#include "storage/GridTableFile.h"
#include "storage/RestoreIntent.h"
#include "storage/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QString kArchive = u"20240312_0900.zip"_s;

struct Moment
{
    QStringList phones;
    QString logText;
};

const Moment kPresent{{u"0888000001"_s, u"0888000002"_s}, u"present entry"_s};
const Moment kArchived{{u"0888000011"_s, u"0888000012"_s, u"0888000013"_s}, u"archived entry"_s};

QByteArray clientsOf(const Moment &moment)
{
    Table clients(3);
    clients.setRows(int(moment.phones.size()) + 1);
    for (int row = 1; row <= moment.phones.size(); ++row) {
        clients.setInt(0, row, row);
        clients.setCell(1, row, u"Lamp "_s + moment.phones[row - 1]);
        clients.setCell(2, row, moment.phones[row - 1]);
    }
    return GridTableFile::toBytes(clients.snapshot());
}

QByteArray logOf(const Moment &moment)
{
    Table log(3);
    log.setRows(4);
    for (int row = 1; row < 4; ++row) {
        log.setCell(0, row, u"11.03.2024 10:0%1"_s.arg(row));
        log.setCell(2, row, moment.logText);
    }
    return GridTableFile::toBytes(log.snapshot());
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

Console::Paths pathsOf(const QString &folder)
{
    return {folder, folder, u"varnel"_s, folder + u"/secrets"_s, false};
}

// The child: the console started over folder, then the restore once told to go.
int runChild(const QString &folder)
{
    SystemClock clock;
    SteadyClock steady;
    Console console(pathsOf(folder), clock, steady);
    console.start();
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    console.commands().restoreBackup(kArchive);
    console.shutDown();
    std::cout << "done" << std::endl;
    return 0;
}

QStringList column(const Table &table, int col)
{
    QStringList cells;
    for (int row = 1; row < table.rows(); ++row)
        cells << table.cell(col, row);
    return cells;
}

} // namespace

class TestRestoreKilled : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneMomentAfterKill_data();
    void oneMomentAfterKill();

private:
    QString m_strace;
};

void TestRestoreKilled::initTestCase()
{
    m_strace = QStandardPaths::findExecutable(u"strace"_s);
    if (m_strace.isEmpty())
        QSKIP("strace is not installed (scripts/install-deps.sh installs it)");
}

void TestRestoreKilled::oneMomentAfterKill_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<int>("when"); // 0: not killed
    QTest::addColumn<bool>("archived");
    // The window thread's calls from the command on: the staged files synced, the record
    // linked into place (a new file comes from an unnamed one), "clients.dbt" and "Log.dbt"
    // renamed over, the journal emptied for the restored log, the staged folder and then the
    // record removed.
    QTest::newRow("staging") << u"fdatasync"_s << 1 << false;
    QTest::newRow("record") << u"link,linkat,rename,renameat,renameat2"_s << 1 << false;
    QTest::newRow("clients.dbt") << u"rename,renameat,renameat2"_s << 1 << true;
    QTest::newRow("Log.dbt") << u"rename,renameat,renameat2"_s << 2 << true;
    QTest::newRow("journal") << u"rename,renameat,renameat2"_s << 3 << true;
    QTest::newRow("staged folder removed") << u"rmdir,unlinkat"_s << 1 << true;
    QTest::newRow("record removed") << u"unlink"_s << 1 << true;
    QTest::newRow("not killed") << QString() << 0 << true;
}

void TestRestoreKilled::oneMomentAfterKill()
{
    QFETCH(QString, calls);
    QFETCH(int, when);
    QFETCH(bool, archived);

    QTemporaryDir folder;
    const QDir dir(folder.path());
    // A port that is absent, whatever the machine has.
    QVERIFY(
        write(dir.filePath(u"varnel.ini"_s), "[Port]\r\nCOM=200\r\n[Settings]\r\nBackup=0\r\n"));
    QVERIFY(dir.mkpath(u"Archive"_s));
    {
        ZipArchive archive(dir.filePath(u"Archive/"_s + kArchive),
                           ZipArchive::Mode::CreateOrUpdate);
        archive.add(u"clients.dbt"_s, clientsOf(kArchived));
        archive.add(u"Log.dbt"_s, logOf(kArchived));
        archive.commit();
    }
    QVERIFY(write(dir.filePath(u"clients.dbt"_s), clientsOf(kPresent)));
    QVERIFY(write(dir.filePath(u"Log.dbt"_s), logOf(kPresent)));

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--restore-child"_s, dir.path()});
    QVERIFY(child.waitForStarted(5000));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("ready"), 30000);
    QProcess strace;
    if (when > 0) {
        // Without -f only the window thread is traced: the workers' writes do not count.
        strace.start(m_strace, {u"-o"_s, u"/dev/null"_s, u"-e"_s, u"trace="_s + calls, u"-e"_s,
                                u"inject=%1:signal=SIGKILL:when=%2"_s.arg(calls).arg(when), u"-p"_s,
                                QString::number(child.processId())});
        QVERIFY(strace.waitForStarted(5000));
        QByteArray traced;
        QTRY_VERIFY_WITH_TIMEOUT((traced += strace.readAllStandardError()).contains("attached"),
                                 10000);
    }
    child.write("go\n");
    QVERIFY(child.waitForFinished(60000));
    if (when > 0) {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(strace.waitForFinished(10000));
    } else {
        QCOMPARE(child.exitCode(), 0);
    }

    // The next start.
    SystemClock clock;
    SteadyClock steady;
    Console console(pathsOf(dir.path()), clock, steady);
    QStringList messages;
    QObject::connect(&console.operatorChannel(), &OperatorChannel::reported, &console,
                     [&](const QString &message) { messages << message; });
    console.start();

    const Moment &moment = archived ? kArchived : kPresent;
    QCOMPARE(column(console.deviceTables().clients(), 2), moment.phones);
    QCOMPARE(column(console.eventLog().table(), 2).mid(0, 3), QStringList(3, moment.logText));
    QCOMPARE(column(console.deviceTables().devices(), 2), moment.phones);
    console.deviceTables().waitForSaves();
    Table devicesFile(1);
    GridTableFile::load(devicesFile, dir.filePath(u"Devices.bin"_s));
    QCOMPARE(column(devicesFile, 2), moment.phones);

    const QStringList leftovers = dir.entryList(
        {RestoreIntent::kFolderPrefix.toString() + u'*', RestoreIntent::kFileName.toString()},
        QDir::AllEntries | QDir::Hidden);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(u", "_s)));
    // Killed before the record was on the disk, the restore never began; after, it is
    // finished; not killed, there is nothing to tell.
    QString told;
    if (when > 0 && archived)
        told = u"е довършено"_s;
    else if (when > 0)
        told = u"отхвърлено"_s;
    const QStringList aboutRestore = messages.filter(u"Възстановяване"_s, Qt::CaseInsensitive);
    QCOMPARE(aboutRestore.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(aboutRestore.first().contains(told), qPrintable(aboutRestore.first()));
    console.shutDown();
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--restore-child"_s)
        return runChild(arguments.at(2));
    TestRestoreKilled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restorekilled.moc"
