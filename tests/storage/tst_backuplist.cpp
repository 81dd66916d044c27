/*
 * Checks ArchiveCatalogue: how an archive file name turns into a shown date, which entries of a
 * folder get listed and in what order, and that listing again into the same Table drops earlier
 * rows but keeps the header row. Each test creates empty files in a QTemporaryDir, lets the
 * catalogue fill a Table whose row 0 holds the headers, and reads the cells back by column and
 * row.
 */
#include "common/Table.h"
#include "storage/ArchiveCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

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
    QTest::newRow("archive name") << u"20231015_0930.zip"_s << u"15.10.2023  09:30"_s;
    // Characters are taken by position, not parsed. For "abc.zip" the day is position 6 ("p"), the
    // month 4–5 ("zi") and the year 0–3 ("abc."). Hour and minute lie past the end, so only the
    // separators remain.
    QTest::newRow("short name") << u"abc.zip"_s << u"p.zi.abc.  :"_s;
    QTest::newRow("empty") << QString() << u"..  :"_s;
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
    // Leftovers of a backup killed on its way are no archives.
    for (const char *name : {"20231016_0930.zip", "20231015_0930.zip", "20231017_0930.zip.part",
                             "20231017_0930.zip.x1Y2z3"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A subfolder must not be listed either.
    QVERIFY(QDir(dir.path()).mkdir(u"not a file"_s));

    Table grid(2);
    ArchiveCatalogue(dir.path()).listArchives(grid);
    // The header plus the two finished archives, numbered from 1 in ascending name order, although
    // 20231016 comes first in the loop.
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.cell(0, 0), u"Ном"_s);
    QCOMPARE(grid.cell(1, 0), u"Файл"_s);
    QCOMPARE(grid.cell(0, 1), u"1"_s);
    QCOMPARE(grid.cell(1, 1), u"15.10.2023  09:30"_s);
    QCOMPARE(grid.cell(0, 2), u"2"_s);
    QCOMPARE(grid.cell(1, 2), u"16.10.2023  09:30"_s);

    // The header row and a row past the end both give an empty file name.
    QCOMPARE(ArchiveCatalogue::fileNameAt(grid, 0), QString());
    QCOMPARE(ArchiveCatalogue::fileNameAt(grid, 2), u"20231016_0930.zip"_s);
    QCOMPARE(ArchiveCatalogue::fileNameAt(grid, 3), QString());
}

void TestBackupList::emptyFolderLeavesHeaderAndOneEmptyRow()
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(u"20231015_0930.zip"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Table grid(2);
    const ArchiveCatalogue catalogue(dir.path());
    catalogue.listArchives(grid);
    QVERIFY(QFile::remove(dir.filePath(u"20231015_0930.zip"_s)));

    // Refilled when shown again: the earlier row must not linger.
    catalogue.listArchives(grid);
    // With no archives left the grid keeps the header and one blank row, not zero data rows.
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.cell(1, 0), u"Файл"_s);
    QCOMPARE(grid.cell(1, 1), QString());
    QCOMPARE(ArchiveCatalogue::fileNameAt(grid, 1), QString());

    // A folder that does not exist is listed like an empty one.
    ArchiveCatalogue(dir.filePath(u"no such folder"_s)).listArchives(grid);
    QCOMPARE(grid.rows(), 2);
}

void TestBackupList::refillKeepsTranslatedHeaders()
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(u"20231015_0930.zip"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Table grid(3);
    ArchiveCatalogue::setBuiltInHeaders(grid);
    // Header cells overwritten after setBuiltInHeaders stand in for a translation; listArchives
    // must not reset them.
    grid.setCell(ArchiveCatalogue::kNumberColumn, 0, u"No."_s);
    grid.setCell(ArchiveCatalogue::kDateColumn, 0, u"File"_s);
    ArchiveCatalogue(dir.path()).listArchives(grid);
    QCOMPARE(grid.cell(ArchiveCatalogue::kNumberColumn, 0), u"No."_s);
    QCOMPARE(grid.cell(ArchiveCatalogue::kDateColumn, 0), u"File"_s);
    QCOMPARE(grid.cell(ArchiveCatalogue::kDateColumn, 1), u"15.10.2023  09:30"_s);
}

QTEST_GUILESS_MAIN(TestBackupList)
#include "tst_backuplist.moc"
