#include "common/OperatorChannel.h"
#include "storage/GridTableFile.h"
#include "supervision/SiteRecords.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600;
constexpr int kFlushDelayMs = 60000; // never reached: the files are written when asked

// The records of a site over real folders, with what they report to the operator.
struct Site
{
    QTemporaryDir program;
    QTemporaryDir working;
    ManualClock clock{kNow};
    OperatorChannel channel;
    QSignalSpy reports{&channel, &OperatorChannel::reported};
    SiteRecords records{clock, program.path(), working.path(), channel};

    QString programFile(QStringView name) const
    {
        return QDir(program.path()).filePath(name.toString());
    }
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Event log's data rows as a file holds them, "device|text" each.
QStringList logRows(const QString &path)
{
    Table log(3);
    GridTableFile::load(log, path);
    QStringList rows;
    for (int row = 1; row < log.rows(); ++row)
        rows << log.cell(1, row) + u'|' + log.cell(2, row);
    return rows;
}

} // namespace

// The one owner of the site's files: what a backup gets, when, and what the exit leaves.
class TestSiteRecords : public QObject
{
    Q_OBJECT

private slots:
    void backupTakesTheLogFromItsTableOnlyWhileLoaded();
    void eachFileThatFailsIsToldAndTheNextIsRead();
    void finishLeavesEveryRecordOnTheDisk();
    void reloadReadsWhatARestorePutBack();
};

void TestSiteRecords::backupTakesTheLogFromItsTableOnlyWhileLoaded()
{
    Site s;
    // Not read yet: the file as it is, whatever the table holds.
    s.records.log().AddToLog(u"104");
    QVERIFY(!s.records.snapshot(u"Log.dbt"_s).has_value());

    s.records.load(kFlushDelayMs);
    s.records.log().AddToLog(u"105");
    const std::optional<TableContent> live = s.records.snapshot(u"Log.dbt"_s);
    QVERIFY(live.has_value());
    QCOMPARE(live->rows(), s.records.log().table().rows());
    // Files other than the log are read as they are on the disk.
    QVERIFY(!s.records.snapshot(u"clients.dbt"_s).has_value());
    QVERIFY(!s.records.snapshot(u"Devices.bin"_s).has_value());

    // A backup's save first puts every entry into the file.
    s.records.flush();
    QCOMPARE(logRows(s.programFile(u"Log.dbt")).size(), live->rows() - 1);

    s.records.finish();
    QVERIFY(!s.records.snapshot(u"Log.dbt"_s).has_value());
    QVERIFY(s.reports.isEmpty());
}

void TestSiteRecords::eachFileThatFailsIsToldAndTheNextIsRead()
{
    Site s;
    {
        QFile damaged(s.programFile(u"clients.dbt"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a table");
    }
    {
        SiteRecords earlier(s.clock, s.program.path(), s.working.path(), s.channel);
        earlier.load(kFlushDelayMs);
        earlier.log().AddToLog(u"020", EventDevice{1, u"Стълбище"_s, u"0888000001"_s});
        earlier.finish();
    }
    s.reports.clear();

    const SiteRecords::Loaded loaded = s.records.load(kFlushDelayMs);
    QVERIFY(!loaded.clients);
    QVERIFY(!loaded.devices);
    QCOMPARE(s.reports.size(), 1);
    QVERIFY2(s.reports.first().first().toString().contains(s.programFile(u"clients.dbt")),
             qPrintable(s.reports.first().first().toString()));
    // The log behind the damaged Client table is read all the same.
    const Table &log = s.records.log().table();
    QCOMPARE(log.cell(1, log.rows() - 1), u"Стълбище"_s);
}

void TestSiteRecords::finishLeavesEveryRecordOnTheDisk()
{
    Site s;
    s.records.load(kFlushDelayMs);
    Table &devices = s.records.tables().devices();
    devices.setRows(2);
    devices.setCell(DeviceTables::kDeviceName, 1, u"Стълбище"_s);
    devices.setCell(DeviceTables::kDevicePhone, 1, u"0888000001"_s);
    s.records.tables().SaveStatusTable();
    s.records.tables().markBattery(1, QString::number(kNow));
    s.records.log().AddToLog(u"020", s.records.tables().eventDevice(1));
    Table &clients = s.records.tables().clients();
    clients.setCell(DeviceTables::kClientName, 1, u"Стълбище"_s);
    s.records.tables().clientsFile().save();

    s.records.finish();

    QCOMPARE(logRows(s.programFile(u"Log.dbt")).last(), u"Стълбище|Ниско батерийно захранване"_s);
    Table saved(5);
    GridTableFile::load(saved, s.records.tables().devicesPath());
    QCOMPARE(saved.cell(DeviceTables::kDeviceBattery, 1), QString::number(kNow));
    QVERIFY(!bytesOf(s.programFile(u"clients.dbt")).isEmpty());
    QVERIFY(s.reports.isEmpty());
}

void TestSiteRecords::reloadReadsWhatARestorePutBack()
{
    Site s;
    s.records.load(kFlushDelayMs);
    s.records.log().AddToLog(u"104");
    s.records.flush();
    const QByteArray restored = bytesOf(s.programFile(u"Log.dbt"));
    s.records.log().AddToLog(u"105");
    s.records.flush();

    // A restore puts the earlier file back: the log is what it holds, without the entry after.
    {
        QFile file(s.programFile(u"Log.dbt"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(restored), restored.size());
    }
    s.records.reload();
    const Table &log = s.records.log().table();
    QCOMPARE(log.cell(2, log.rows() - 1), u"Връзка с GSM модул"_s);
}

QTEST_GUILESS_MAIN(TestSiteRecords)
#include "tst_siterecords.moc"
