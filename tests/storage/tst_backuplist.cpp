#include "common/Table.h"
#include "storage/ArchiveCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestBackupList : public QObject
{
    Q_OBJECT

private slots:
    void shownDate_data();
    void shownDate();
    void listsArchivesInOrder();
    void emptyFolderLeavesHeaderAndOneEmptyRow();
    void refillKeepsTranslatedHeaders();
};

void TestBackupList::shownDate_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shown");
    QTest::newRow("archive name") << QStringLiteral("20231015_0930.zip")
                                  << QStringLiteral("15.10.2023  09:30");
    QTest::newRow("short name") << QStringLiteral("abc.zip") << QStringLiteral("p.zi.abc.  :");
    QTest::newRow("empty") << QString() << QStringLiteral("..  :");
}

void TestBackupList::shownDate()
{
    QFETCH(QString, fileName);
    QFETCH(QString, shown);
    QCOMPARE(ArchiveCatalogue::shownDate(fileName), shown);
}

void TestBackupList::listsArchivesInOrder()
{
    QTemporaryDir dir;
    for (const char *name : {"20231016_0930.zip", "20231015_0930.zip"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("not a file")));

    Table grid(2);
    ArchiveCatalogue(dir.path()).listArchives(grid);
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.cell(0, 0), QStringLiteral("Ном"));
    QCOMPARE(grid.cell(1, 0), QStringLiteral("Файл"));
    QCOMPARE(grid.cell(0, 1), QStringLiteral("1"));
    QCOMPARE(grid.cell(1, 1), QStringLiteral("15.10.2023  09:30"));
    QCOMPARE(grid.cell(0, 2), QStringLiteral("2"));
    QCOMPARE(grid.cell(1, 2), QStringLiteral("16.10.2023  09:30"));

    QCOMPARE(ArchiveCatalogue::fileNameAt(grid, 0), QString());
    QCOMPARE(ArchiveCatalogue::fileNameAt(grid, 2),
             QStringLiteral("20231016_0930.zip"));
    QCOMPARE(ArchiveCatalogue::fileNameAt(grid, 3), QString());
}

void TestBackupList::emptyFolderLeavesHeaderAndOneEmptyRow()
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("20231015_0930.zip")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Table grid(2);
    const ArchiveCatalogue catalogue(dir.path());
    catalogue.listArchives(grid);
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("20231015_0930.zip"))));

    // Refilled when shown again: the earlier row must not linger.
    catalogue.listArchives(grid);
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.cell(1, 0), QStringLiteral("Файл"));
    QCOMPARE(grid.cell(1, 1), QString());
    QCOMPARE(ArchiveCatalogue::fileNameAt(grid, 1), QString());

    ArchiveCatalogue(dir.filePath(QStringLiteral("no such folder"))).listArchives(grid);
    QCOMPARE(grid.rows(), 2);
}

void TestBackupList::refillKeepsTranslatedHeaders()
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("20231015_0930.zip")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Table grid(3);
    ArchiveCatalogue::setBuiltInHeaders(grid);
    grid.setCell(ArchiveCatalogue::kNumberColumn, 0, QStringLiteral("No."));
    grid.setCell(ArchiveCatalogue::kDateColumn, 0, QStringLiteral("File"));
    ArchiveCatalogue(dir.path()).listArchives(grid);
    QCOMPARE(grid.cell(ArchiveCatalogue::kNumberColumn, 0), QStringLiteral("No."));
    QCOMPARE(grid.cell(ArchiveCatalogue::kDateColumn, 0), QStringLiteral("File"));
    QCOMPARE(grid.cell(ArchiveCatalogue::kDateColumn, 1), QStringLiteral("15.10.2023  09:30"));
}

QTEST_GUILESS_MAIN(TestBackupList)
#include "tst_backuplist.moc"
