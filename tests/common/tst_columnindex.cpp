/*
 * Checks ColumnIndex, a lookup over one Table column, against what a row-by-row scan of that
 * column would return, including after the table is changed once the index has already answered.
 * find gives the topmost data row holding the text. findOnly gives a row only when exactly one
 * data row holds it. Both give 0 when there is no match, and row 0, the header, is never matched.
 * The last case pins down Table::columnRevision, which moves on any change to the watched column
 * or to the table's shape.
 */
#include "common/ColumnIndex.h"
#include "common/Table.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

using TableChange = std::function<void(Table &)>;
// Registering the function type lets the data-driven tests carry a lambda in a column, so each row
// applies its own change to the freshly filled table.
Q_DECLARE_METATYPE(TableChange)

namespace {

constexpr int kName = 1;
constexpr int kPhone = 2;
// Column 4 lies apart from the phone column, so writes there can be shown not to affect the index.
constexpr int kMark = 4;

// Four devices; "111" is held by two of them.
void fill(Table &table)
{
    // Five rows: row 0 is the header, and rows 1 to 4 hold devices A to D.
    table.setRows(5);
    const QStringList names{u"Ime"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    const QStringList phones{u"Телефон"_s, u"111"_s, u"222"_s, u"111"_s, u"444"_s};
    for (int row = 0; row < 5; ++row) {
        table.setCell(kName, row, names[row]);
        table.setCell(kPhone, row, phones[row]);
    }
}

} // namespace

class TestColumnIndex : public QObject
{
    Q_OBJECT

private slots:
    void findsAsAScanWouldAfterEachChange_data();
    void findsAsAScanWouldAfterEachChange();
    void findOnlyRefusesSharedText_data();
    void findOnlyRefusesSharedText();
    void columnRevisionFollowsOnlyItsColumnAndTheShape_data();
    void columnRevisionFollowsOnlyItsColumnAndTheShape();
};

void TestColumnIndex::findsAsAScanWouldAfterEachChange_data()
{
    QTest::addColumn<TableChange>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    const TableChange none = [](Table &) {};
    // Rows 1 and 3 both hold 111, and find returns the upper one.
    QTest::newRow("upper of two rows wins") << none << u"111"_s << 1;
    QTest::newRow("last row") << none << u"444"_s << 4;
    QTest::newRow("miss") << none << u"999"_s << 0;
    QTest::newRow("header row is not a device") << none << u"Телефон"_s << 0;
    // Matching is on the whole text: 11 is a prefix of 111 but finds nothing.
    QTest::newRow("near miss") << none << u"11"_s << 0;
    QTest::newRow("phone written")
        << TableChange([](Table &t) { t.setCell(kPhone, 4, u"999"_s); }) << u"999"_s << 4;
    QTest::newRow("phone overwritten is gone")
        << TableChange([](Table &t) { t.setCell(kPhone, 4, u"999"_s); }) << u"444"_s << 0;
    QTest::newRow("upper duplicate cleared")
        << TableChange([](Table &t) { t.setCell(kPhone, 1, QString()); }) << u"111"_s << 3;
    QTest::newRow("mark in another column")
        << TableChange([](Table &t) { t.setCell(kMark, 1, u"1796985000"_s); }) << u"111"_s << 1;
    QTest::newRow("row removed above")
        << TableChange([](Table &t) { t.removeRow(1); }) << u"111"_s << 2;
    QTest::newRow("row inserted above")
        << TableChange([](Table &t) { t.insertRow(1); }) << u"444"_s << 5;
    QTest::newRow("rows removed above")
        << TableChange([](Table &t) { t.RemoveRows(2, 2); }) << u"444"_s << 2;
    QTest::newRow("row cut off") << TableChange([](Table &t) { t.setRows(3); }) << u"444"_s << 0;
    // Cells cut off by shrinking come back when the table grows again, so D is found in row 4 once
    // more.
    QTest::newRow("cut-off row shown again") << TableChange([](Table &t) {
        t.setRows(3);
        t.setRows(5);
    }) << u"444"_s << 4;
    QTest::newRow("cells cleared")
        << TableChange([](Table &t) { t.clearCells(); }) << u"111"_s << 0;
    // setRowViews fills row 2 from column 0 onward, so 555 lands in the phone column and replaces
    // 222.
    QTest::newRow("row loaded") << TableChange([](Table &t) {
        const QStringView fields[] = {u"5", u"E", u"555"};
        t.setRowViews(2, fields);
    }) << u"555"_s << 2;
}

void TestColumnIndex::findsAsAScanWouldAfterEachChange()
{
    QFETCH(TableChange, change);
    QFETCH(QString, text);
    QFETCH(int, expected);
    Table table(5);
    fill(table);
    const ColumnIndex index(table, kPhone);
    // The index answers once before the change, so the later answer must reflect a change made
    // after it was already in use.
    QCOMPARE(index.find(u"222"_s), 2); // built before the change
    change(table);
    QCOMPARE(index.find(text), expected);
}

void TestColumnIndex::findOnlyRefusesSharedText_data()
{
    QTest::addColumn<TableChange>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    const TableChange none = [](Table &) {};
    // Two holders make the text ambiguous, so findOnly answers 0, as for a miss.
    QTest::newRow("held by two rows") << none << u"111"_s << 0;
    QTest::newRow("held by one row") << none << u"444"_s << 4;
    QTest::newRow("miss") << none << u"999"_s << 0;
    QTest::newRow("one of the two cleared")
        << TableChange([](Table &t) { t.setCell(kPhone, 1, QString()); }) << u"111"_s << 3;
    QTest::newRow("a second row takes it")
        << TableChange([](Table &t) { t.setCell(kPhone, 4, u"222"_s); }) << u"222"_s << 0;
    QTest::newRow("the second row cut off")
        << TableChange([](Table &t) { t.setRows(3); }) << u"111"_s << 1;
}

void TestColumnIndex::findOnlyRefusesSharedText()
{
    QFETCH(TableChange, change);
    QFETCH(QString, text);
    QFETCH(int, expected);
    Table table(5);
    fill(table);
    const ColumnIndex index(table, kPhone);
    QCOMPARE(index.findOnly(u"222"_s), 2); // built before the change
    change(table);
    QCOMPARE(index.findOnly(text), expected);
}

void TestColumnIndex::columnRevisionFollowsOnlyItsColumnAndTheShape_data()
{
    QTest::addColumn<TableChange>("change");
    QTest::addColumn<bool>("moves");

    QTest::newRow("own column") << TableChange([](Table &t) { t.setCell(kPhone, 2, u"9"_s); })
                                << true;
    QTest::newRow("other column") << TableChange([](Table &t) { t.setCell(kMark, 2, u"9"_s); })
                                  << false;
    QTest::newRow("same text again")
        << TableChange([](Table &t) { t.setCell(kPhone, 2, u"222"_s); }) << true;
    QTest::newRow("empty over empty")
        << TableChange([](Table &t) { t.setCell(kMark, 2, QString()); }) << false;
    QTest::newRow("rows") << TableChange([](Table &t) { t.setRows(9); }) << true;
    // Adding columns moves the revision even though no phone cell changes: shape changes count.
    QTest::newRow("columns") << TableChange([](Table &t) { t.setCols(6); }) << true;
    QTest::newRow("insert") << TableChange([](Table &t) { t.insertRow(3); }) << true;
    QTest::newRow("remove") << TableChange([](Table &t) { t.removeRow(3); }) << true;
    QTest::newRow("clear") << TableChange([](Table &t) { t.clearCells(); }) << true;
}

void TestColumnIndex::columnRevisionFollowsOnlyItsColumnAndTheShape()
{
    QFETCH(TableChange, change);
    QFETCH(bool, moves);
    Table table(5);
    fill(table);
    // The revision is compared only for inequality, so no particular step size is assumed.
    const quint64 before = table.columnRevision(kPhone);
    change(table);
    QCOMPARE(table.columnRevision(kPhone) != before, moves);
}

QTEST_GUILESS_MAIN(TestColumnIndex)
#include "tst_columnindex.moc"
