/*
 * Checks Table, a grid of text cells that is also a Qt item model. Row 0 holds the headers and is
 * served as header data, so model rows start at Table row 1, and a table never has fewer than two
 * rows. Shrinking hides cells rather than deleting them, while removing rows and clearing cells
 * discard their contents. Cells can also be set as views into text the table holds, keeps or
 * copies, and these cases show that such cells keep their content after the caller's strings
 * change or go.
 */
#include "common/Table.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTable : public QObject
{
    Q_OBJECT

private slots:
    void newTableIsHeaderPlusOneEmptyRow();
    void rowCountNeverBelowTwo_data();
    void rowCountNeverBelowTwo();
    void cutOffCellsComeBackWhenTableGrows();
    void intAt_data();
    void intAt();
    void removeRowsMovesRowsUp();
    void removeRowsKeepsMinimumWithEmptyRow();
    void writesOutsideTableAreDropped();
    void modelServesRowZeroAsHeader();
    void currentRowStaysInsideDataRows();
    void rebuildResetsViewsOnce();
    void heldTextCellsOutliveTheirText();
    void cellsInManyRoomsAndHeldTexts();
    void rowViewsTakeHeldTextAndCopyTheRest();
};

void TestTable::newTableIsHeaderPlusOneEmptyRow()
{
    Table table(3);
    // rows() counts the header row and the model's rowCount() does not, hence 2 against 1.
    QCOMPARE(table.rows(), 2);
    QCOMPARE(table.cols(), 3);
    QCOMPARE(table.cell(2, 1), QString());
    QCOMPARE(table.rowCount(), 1);
}

void TestTable::rowCountNeverBelowTwo_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0 << 2;
    // Any request below two, negatives included, is raised to two: the header plus one data row.
    QTest::newRow("negative") << -5 << 2;
    QTest::newRow("one") << 1 << 2;
    QTest::newRow("three") << 3 << 3;
}

void TestTable::rowCountNeverBelowTwo()
{
    QFETCH(int, requested);
    QFETCH(int, expected);
    Table table(2);
    table.setRows(requested);
    QCOMPARE(table.rows(), expected);
}

void TestTable::cutOffCellsComeBackWhenTableGrows()
{
    Table table(5);
    table.setRows(4);
    table.setCell(3, 3, u"1700000000"_s);
    // After both shrinks, column 3 row 3 lies outside the shape, yet cell() still reads the stored
    // text.
    table.setCols(3);
    table.setRows(2);
    QCOMPARE(table.cell(3, 3), u"1700000000"_s);
    table.setRows(4);
    table.setCols(5);
    QCOMPARE(table.cell(3, 3), u"1700000000"_s);
}

void TestTable::intAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("decimal") << u"1700000000"_s << 1700000000;
    QTest::newRow("negative") << u"-12"_s << -12;
    QTest::newRow("text") << u"abc"_s << 0;
    // intAt parses the whole text as a signed 32-bit decimal; anything that does not parse, such
    // as a date, gives 0.
    QTest::newRow("date text") << u"12.03.2024 10:00"_s << 0;
    // One past the qint32 maximum gives 0, not a wrapped value.
    QTest::newRow("beyond 32 bits") << u"2147483648"_s << 0;
    QTest::newRow("int32 max") << u"2147483647"_s << 2147483647;
}

void TestTable::intAt()
{
    QFETCH(QString, text);
    QFETCH(qint32, expected);
    Table table(5);
    table.setCell(3, 1, text);
    QCOMPARE(table.intAt(3, 1), expected);
}

void TestTable::removeRowsMovesRowsUp()
{
    Table table(1);
    table.setRows(6);
    for (int row = 1; row < 6; ++row)
        table.setInt(0, row, row);
    // RemoveRows(2, 2) drops rows 2 and 3 and moves rows 4 and 5 up to rows 2 and 3.
    table.RemoveRows(2, 2);
    QCOMPARE(table.rows(), 4);
    QCOMPARE(table.cell(0, 1), u"1"_s);
    QCOMPARE(table.cell(0, 2), u"4"_s);
    QCOMPARE(table.cell(0, 3), u"5"_s);
    // The removed contents are gone for good, also when the table grows again.
    table.setRows(6);
    // Unlike cells cut off by setRows, removed rows are not kept out of sight to come back later.
    QCOMPARE(table.cell(0, 4), QString());
}

void TestTable::removeRowsKeepsMinimumWithEmptyRow()
{
    Table table(1);
    table.setRows(4);
    table.setCell(0, 1, u"a"_s);
    table.setCell(0, 3, u"kept"_s);
    table.setRows(2);
    // Removing row 1 from a two-row table would leave only the header, so the count stays 2 and
    // row 1 is emptied.
    table.RemoveRows(1, 1);
    QCOMPARE(table.rows(), 2);
    QCOMPARE(table.cell(0, 1), QString());
}

void TestTable::writesOutsideTableAreDropped()
{
    Table table(3);
    // Column 3 and row 2 lie outside a new three-column, two-row table, and column -1 is invalid;
    // none of these writes is stored, so growing later shows empty cells.
    table.setCell(3, 1, u"x"_s);
    table.setCell(0, 2, u"y"_s);
    table.setCell(-1, 1, u"z"_s);
    table.setCols(4);
    table.setRows(3);
    QCOMPARE(table.cell(3, 1), QString());
    QCOMPARE(table.cell(0, 2), QString());
}

void TestTable::modelServesRowZeroAsHeader()
{
    Table table(2);
    table.setRows(3);
    table.setCell(0, 0, u"Ном."_s);
    table.setCell(1, 2, u"Иван"_s);
    // Model row r maps to Table row r + 1, so model index (1, 1) reads the cell set at column 1,
    // row 2.
    QCOMPARE(table.headerData(0, Qt::Horizontal).toString(), u"Ном."_s);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.data(table.index(1, 1)).toString(), u"Иван"_s);
}

void TestTable::currentRowStaysInsideDataRows()
{
    Table table(1);
    table.setRows(10);
    QSignalSpy spy(&table, &Table::currentRowChanged);
    table.setCurrentRow(9);
    QCOMPARE(table.currentRow(), 9);
    table.setRows(5);
    // Shrinking to 5 rows moves the current row from 9 to the last data row, 4; asking for row 0,
    // the header, gives row 1.
    QCOMPARE(table.currentRow(), 4);
    table.setCurrentRow(0);
    QCOMPARE(table.currentRow(), 1);
    // Three changes, to 9, 4 and 1, each signal once.
    QCOMPARE(spy.count(), 3);
}

void TestTable::rebuildResetsViewsOnce()
{
    Table table(2);
    QSignalSpy resets(&table, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&table, &QAbstractItemModel::dataChanged);
    // Between beginRebuild and endRebuild the cell writes emit no dataChanged; views get a single
    // modelReset at the end instead.
    table.beginRebuild();
    table.setRows(100);
    for (int row = 1; row < 100; ++row)
        table.setInt(0, row, row);
    table.endRebuild();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changes.count(), 0);
}

void TestTable::heldTextCellsOutliveTheirText()
{
    Table table(3);
    QString text = u"0888123456,Иванов Петър"_s;
    // detach() gives the text a buffer of its own before the table holds it; the views below point
    // into that buffer.
    text.detach();
    const QString elsewhere = u"not held"_s;
    table.holdText(text);
    // One view covers the first 10 characters and one the text after the comma at index 10, both
    // inside the held text.
    table.setCellView(0, 1, QStringView(text).first(10));
    table.setCellView(1, 1, QStringView(text).sliced(11));
    table.setCellView(2, 1, elsewhere);
    QCOMPARE(table.intAt(0, 1), 888123456);
    const QString name = table.cell(1, 1);

    // The loader's text changes and goes; then the table lets go of its own hold.
    text.fill(u'x');
    text.clear();
    QCOMPARE(table.cell(0, 1), u"0888123456"_s);
    QCOMPARE(table.cell(2, 1), elsewhere);
    table.setCell(0, 1, u"0888000000"_s);
    // name was read out as its own QString before clearCells dropped the table's hold, so it stays
    // intact while the cell reads empty.
    table.clearCells();
    QCOMPARE(name, u"Иванов Петър"_s);
    QCOMPARE(table.cell(1, 1), QString());
}

void TestTable::cellsInManyRoomsAndHeldTexts()
{
    // More texts and rooms than the table keeps at once, and rooms larger than any before.
    constexpr int kRows = 40;
    Table table(2);
    table.setRows(kRows);
    for (int row = 0; row < kRows; ++row) {
        const QString text = QString(row * 4096, u'a') + QString::number(row);
        table.holdText(text);
        table.setCellView(0, row, text);
        // textRoom hands out writable storage from the table for the given number of characters;
        // the sizes here grow from 1 to 39 * 4096 + 2 characters.
        QChar *room = table.textRoom(text.size());
        std::copy(text.cbegin(), text.cend(), room);
        // Column 1 views the copy in the room and column 0 the held text itself, so both kinds of
        // storage are read back below.
        table.setCellView(1, row, QStringView(room, text.size()));
    }
    for (int row = 0; row < kRows; ++row) {
        const QString text = QString(row * 4096, u'a') + QString::number(row);
        QCOMPARE(table.cell(0, row), text);
        QCOMPARE(table.cell(1, row), text);
    }
}

void TestTable::rowViewsTakeHeldTextAndCopyTheRest()
{
    Table table(3);
    table.setRows(3);
    table.setCell(2, 1, u"cleared"_s);
    table.setCell(2, 2, u"kept"_s);
    QString text = u"0888123456,Иванов"_s;
    text.detach();
    table.holdText(text);
    QString built = u"Склад \"Север\""_s;
    // keepText copies built into the table and returns a view of that copy, which is why filling
    // built later does not show.
    const QStringView kept = table.keepText(built);
    QString elsewhere = u"not held"_s;
    elsewhere.detach();
    // The null view for column 2 empties that cell, and the fourth field lies beyond the three
    // columns.
    const std::vector<QStringView> fields{QStringView(text).first(10), kept, QStringView(),
                                          elsewhere};

    QSignalSpy changes(&table, &QAbstractItemModel::dataChanged);
    table.setRowViews(1, fields);
    // Row 3 is past the last row of a three-row table, so nothing is written and no signal is
    // sent.
    table.setRowViews(3, fields); // past the last row: dropped
    QCOMPARE(changes.count(), 1);
    // One dataChanged covers model row 0, Table row 1, from column 0 to 2; the fourth field is not
    // written.
    QCOMPARE(changes[0][0].toModelIndex(), table.index(0, 0));
    QCOMPARE(changes[0][1].toModelIndex(), table.index(0, 2));

    // Every source but the table's own hold changes and goes.
    built.fill(u'x');
    elsewhere.fill(u'x');
    text.fill(u'x');
    text.clear();
    QCOMPARE(table.cols(), 3);
    QCOMPARE(table.rows(), 3);
    QCOMPARE(table.cell(0, 1), u"0888123456"_s);
    QCOMPARE(table.cell(1, 1), u"Склад \"Север\""_s);
    QCOMPARE(table.cell(2, 1), QString());
    QCOMPARE(table.cell(2, 2), u"kept"_s);

    const std::vector<QStringView> copied{elsewhere};
    // Text the table does not hold is copied, so the header row keeps the x characters it was set
    // from, not the later y.
    table.setRowViews(0, copied);
    elsewhere.fill(u'y');
    QCOMPARE(table.cell(0, 0), u"xxxxxxxx"_s);
}

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"
