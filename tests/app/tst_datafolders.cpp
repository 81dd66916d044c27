// Where the console keeps its files: beside a writable program folder as always, else in the
// user's data folder, which is also the working folder unless the console was started in a
// writable folder of the operator's choice.
#include "app/DataFolders.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDataFolders : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void TestDataFolders::choose_data()
{
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("currentWritable");
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("workingDir");

    const QString data = u"/home/op/.local/share/varnel"_s;
    // A writable program folder: nothing changes, wherever the console was started.
    QTest::newRow("portable copy")
        << true << u"/opt/varnel/bin"_s << true << u"/opt/varnel/bin"_s << u"/opt/varnel/bin"_s;
    QTest::newRow("portable copy, started elsewhere")
        << true << u"/srv/site"_s << true << u"/opt/varnel/bin"_s << u"/srv/site"_s;
    // Installed: where a menu, a service manager or a login starts it means nothing.
    QTest::newRow("installed, from the menu")
        << false << u"/opt/varnel/bin/"_s << false << data << data;
    QTest::newRow("installed, by the service manager")
        << false << u"/home/op"_s << true << data << data;
    QTest::newRow("installed, from the root") << false << u"/"_s << false << data << data;
    QTest::newRow("installed, in a read-only folder")
        << false << u"/mnt/cdrom"_s << false << data << data;
    QTest::newRow("installed, in a folder of its own")
        << false << u"/srv/site"_s << true << data << u"/srv/site"_s;
}

void TestDataFolders::choose()
{
    QFETCH(bool, programWritable);
    QFETCH(QString, current);
    QFETCH(bool, currentWritable);
    QFETCH(QString, programDir);
    QFETCH(QString, workingDir);

    DataFolders::Situation situation;
    situation.programDir = u"/opt/varnel/bin"_s;
    situation.programDirWritable = programWritable;
    situation.currentDir = current;
    situation.currentDirWritable = currentWritable;
    situation.home = u"/home/op"_s;
    situation.dataHome = u"/home/op/.local/share"_s;
    const DataFolders::Choice choice = DataFolders::choose(situation);
    QCOMPARE(choice.programDir, programDir);
    QCOMPARE(choice.workingDir, workingDir);
    QCOMPARE(choice.separate, !programWritable);
}

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
