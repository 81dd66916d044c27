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
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("currentWritable");
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("workingDir");

    const QString opt = u"/opt/varnel/bin"_s;
    const QString data = u"/home/op/.local/share/varnel"_s;
    // A writable program folder: nothing changes, wherever the console was started.
    QTest::newRow("portable copy") << opt << true << opt << true << opt << opt;
    QTest::newRow("portable copy, started elsewhere")
        << opt << true << u"/srv/site"_s << true << opt << u"/srv/site"_s;
    QTest::newRow("portable copy, a name that starts like /usr")
        << u"/usrlocal/varnel"_s << true << u"/usrlocal/varnel"_s << true << u"/usrlocal/varnel"_s
        << u"/usrlocal/varnel"_s;
    // Installed: where a menu, a service manager or a login starts it means nothing.
    QTest::newRow("installed, from the menu")
        << opt << false << u"/opt/varnel/bin/"_s << false << data << data;
    QTest::newRow("installed, by the service manager")
        << opt << false << u"/home/op"_s << true << data << data;
    QTest::newRow("installed, from the root") << opt << false << u"/"_s << false << data << data;
    QTest::newRow("installed, in a read-only folder")
        << opt << false << u"/mnt/cdrom"_s << false << data << data;
    QTest::newRow("installed, in a folder of its own")
        << opt << false << u"/srv/site"_s << true << data << u"/srv/site"_s;
    // Root may write into /usr, but the package manager owns it.
    QTest::newRow("package, started by root")
        << u"/usr/bin"_s << true << u"/home/op"_s << true << data << data;
    QTest::newRow("installed to /usr/local, started by root in its folder")
        << u"/usr/local/bin/"_s << true << u"/usr/local/bin"_s << true << data << data;
}

void TestDataFolders::choose()
{
    QFETCH(QString, program);
    QFETCH(bool, programWritable);
    QFETCH(QString, current);
    QFETCH(bool, currentWritable);
    QFETCH(QString, programDir);
    QFETCH(QString, workingDir);

    DataFolders::Situation situation;
    situation.programDir = program;
    situation.programDirWritable = programWritable;
    situation.currentDir = current;
    situation.currentDirWritable = currentWritable;
    situation.home = u"/home/op"_s;
    situation.dataHome = u"/home/op/.local/share"_s;
    const DataFolders::Choice choice = DataFolders::choose(situation);
    QCOMPARE(choice.programDir, programDir);
    QCOMPARE(choice.workingDir, workingDir);
    QCOMPARE(choice.separate, programDir == u"/home/op/.local/share/varnel"_s);
}

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
