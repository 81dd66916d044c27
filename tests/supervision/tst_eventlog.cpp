#include "SupervisionFixture.h"

#include "common/VarnelError.h"
#include "storage/GridTableFile.h"

#include <QFile>
#include <QTest>

class TestEventLog : public QObject
{
    Q_OBJECT

private slots:
    void addToLog_data();
    void addToLog();
    void trimKeepsNewestEntries_data();
    void trimKeepsNewestEntries();
    void languageSwitchAffectsOnlyLaterEntries();
    void savedLogLoadsBackAndContinues();
    void missingFileLeavesLogEmpty();
    void damagedFileIsSetAsideAndLogStartsEmpty();
};

void TestEventLog::addToLog_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("dev");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("event");

    QTest::newRow("low battery, Bulgarian")
        << "020" << false << "A" << true << "A" << QStringLiteral("Ниско батерийно захранване");
    QTest::newRow("restore keeps its double blank")
        << "021" << false << "A" << true << "A"
        << QStringLiteral("Възстановяване на  батерийно захранване");
    QTest::newRow("de-registration keeps its blank")
        << "029" << false << "A" << true << "A"
        << QStringLiteral("Устройството де- регистрирано успешно");
    QTest::newRow("test start has no device")
        << "100" << false << "A" << true << "" << QStringLiteral("Периодичен тест стартиран");
    QTest::newRow("English text")
        << "027" << true << "Ivan" << true << "Ivan" << QStringLiteral("Devices registered");
    QTest::newRow("English mode, Bulgarian-only entry")
        << "102" << true << "A" << true << "" << QStringLiteral("Сървис стартиран");
    QTest::newRow("registration code") << "!!!R" << true << "0888123456" << true << "0888123456"
                                       << QStringLiteral("Device registered");
    QTest::newRow("last code of the table")
        << "110" << false << "" << true << "" << QStringLiteral("Тест прекъснат");
    QTest::newRow("two characters") << "20" << false << "A" << false << "" << "";
    QTest::newRow("trailing blank") << "020 " << false << "A" << false << "" << "";
    QTest::newRow("lower case") << "!!!r" << false << "A" << false << "" << "";
    QTest::newRow("empty") << "" << false << "A" << false << "" << "";
}

void TestEventLog::addToLog()
{
    QFETCH(QString, code);
    QFETCH(bool, english);
    QFETCH(QString, dev);
    QFETCH(bool, recorded);
    QFETCH(QString, device);
    QFETCH(QString, event);

    SupervisionFixture f;
    f.log.AddToLog(u"104"); // a first entry, so the one under test is not in the only row
    f.log.setCheckLanguage(english);
    f.log.AddToLog(code, dev);

    const Table &table = f.log.table();
    QCOMPARE(f.log.LogCount(), table.rows());
    if (!recorded) {
        QCOMPARE(table.rows(), 2);
        return;
    }
    QCOMPARE(table.rows(), 3);
    QCOMPARE(table.cell(0, 2), QStringLiteral("12.03.2024 10:00"));
    QCOMPARE(table.cell(1, 2), device);
    QCOMPARE(table.cell(2, 2), event);
    QCOMPARE(table.currentRow(), 2);
}

void TestEventLog::trimKeepsNewestEntries_data()
{
    QTest::addColumn<int>("entriesBefore");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("nextRow");

    // 29999 entries fill the log; the next one makes the oldest 5000 go.
    QTest::newRow("29998 entries: no trim") << 29998 << 30000 << 25000;
    QTest::newRow("29999 entries: oldest 5000 go") << 29999 << 25001 << 25001;
}

void TestEventLog::trimKeepsNewestEntries()
{
    QFETCH(int, entriesBefore);
    QFETCH(int, rowsAfter);
    QFETCH(int, nextRow);

    SupervisionFixture f;
    for (int i = 1; i <= entriesBefore; ++i)
        f.log.AddToLog(u"020", QString::number(i));
    QCOMPARE(f.log.table().rows(), entriesBefore + 1);

    const int newest = entriesBefore + 1;
    f.log.AddToLog(u"020", QString::number(newest));
    const Table &table = f.log.table();
    QCOMPARE(table.rows(), rowsAfter);
    QCOMPARE(f.log.LogCount(), rowsAfter);
    QCOMPARE(table.cell(1, rowsAfter - 1), QString::number(newest));
    QCOMPARE(table.cell(1, 1), QString::number(newest - (rowsAfter - 2)));
    QCOMPARE(table.cell(2, 0), QStringLiteral("Събитие"));

    f.log.AddToLog(u"021", QStringLiteral("next"));
    QCOMPARE(table.rows(), nextRow + 1);
    QCOMPARE(f.log.LogCount(), nextRow + 1);
    QCOMPARE(table.cell(1, nextRow), QStringLiteral("next"));
    QCOMPARE(table.currentRow(), nextRow);
}

void TestEventLog::languageSwitchAffectsOnlyLaterEntries()
{
    SupervisionFixture f;
    f.log.AddToLog(u"105");
    f.log.setCheckLanguage(true);
    f.log.AddToLog(u"105");
    f.log.setCheckLanguage(false);
    QCOMPARE(f.logEvents(),
             QStringList({QStringLiteral("GSM модул разкачен"), QStringLiteral("GSM disconnected")}));
}

void TestEventLog::savedLogLoadsBackAndContinues()
{
    SupervisionFixture f;
    f.log.AddToLog(u"104");
    f.log.AddToLog(u"020", QStringLiteral("Иван Петров"));
    f.clock.advance(3600);
    f.log.AddToLog(u"105");
    f.log.SaveLog();

    Table read(1);
    GridTableFile::load(read, f.programDir.filePath(QStringLiteral("Log.dbt")));
    QCOMPARE(SupervisionFixture::dataRows(read), SupervisionFixture::dataRows(f.log.table()));
    QCOMPARE(read.cell(1, 0), QStringLiteral("Устройство"));

    EventLog again(f.clock, f.programDir.path());
    again.LoadLog();
    QCOMPARE(again.LogCount(), 4);
    QCOMPARE(SupervisionFixture::dataRows(again.table()),
             QStringList({QStringLiteral("12.03.2024 10:00||Връзка с GSM модул"),
                          QStringLiteral("12.03.2024 10:00|Иван Петров|Ниско батерийно захранване"),
                          QStringLiteral("12.03.2024 11:00||GSM модул разкачен")}));
    again.AddToLog(u"100");
    QCOMPARE(again.table().rows(), 5);
    QCOMPARE(again.table().cell(2, 4), QStringLiteral("Периодичен тест стартиран"));
}

void TestEventLog::missingFileLeavesLogEmpty()
{
    SupervisionFixture f;
    f.log.LoadLog();
    QCOMPARE(f.log.LogCount(), 1);
    f.log.AddToLog(u"104");
    QCOMPARE(f.log.table().rows(), 2);
    QCOMPARE(f.log.table().cell(2, 1), QStringLiteral("Връзка с GSM модул"));
}

void TestEventLog::damagedFileIsSetAsideAndLogStartsEmpty()
{
    SupervisionFixture f;
    const QString path = f.programDir.filePath(QStringLiteral("Log.dbt"));
    const QByteArray damaged("TPX0 not a table");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    f.log.AddToLog(u"104");

    QVERIFY_THROWS_EXCEPTION(VarnelError, f.log.LoadLog());

    QFile copy(path + QStringLiteral(".damaged-20240312_100000"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), damaged);
    QCOMPARE(f.log.LogCount(), 1);
    QCOMPARE(f.log.table().rows(), 2);
    QCOMPARE(f.log.table().cell(2, 1), QString());
    QCOMPARE(f.log.table().cell(0, 0), QStringLiteral("Дата"));

    // A second failure in the same second keeps the first copy.
    QVERIFY_THROWS_EXCEPTION(VarnelError, f.log.LoadLog());
    QVERIFY(QFile::exists(path + QStringLiteral(".damaged-20240312_100000-2")));
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
