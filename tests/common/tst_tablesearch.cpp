/*
 * Checks TableSearch, which finds cells containing a text in a Table, steps through the matches
 * forward or backward with wrap-around, and fills an "n of m" result text. Each test fills a
 * three-column table (header in row 0, four data rows) with fillLog, builds a search on it, sets
 * the text, then calls findNext or findPrev. After each step, follow makes a data-row match the
 * table's current row, as the grid does, so the next step sees the operator's row move. The last
 * tests change the table between steps and expect the kept matches to follow.
 */
#include "common/Table.h"
#include "common/TableSearch.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

using Position = TableSearch::Position;
// These declarations let Position and the change function be used as QTest data columns and read
// with QFETCH.
Q_DECLARE_METATYPE(Position)
Q_DECLARE_METATYPE(std::function<void(Table &)>)

namespace {

// A small log: header, then rows whose texts repeat in different letter case.
void fillLog(Table &table)
{
    const QList<QStringList> rows = {
        {u"Дата"_s, u"Устройство"_s, u"Събитие"_s},
        {u"01.02.2024 10:00"_s, u"Иван Петров"_s, u"Ниска батерия"_s},
        {u"01.02.2024 11:00"_s, u"Мария"_s, u"Успешен тест"_s},
        {u"02.02.2024 09:00"_s, u"ИВАН"_s, u"Батерия възстановена"_s},
        {u"03.02.2024 08:00"_s, u"Георги"_s, u"Неуспешен тест"_s},
    };
    // The rows are sized before any cell is set. The inner bound 3 matches the three columns every
    // test builds with Table(3).
    table.setRows(rows.size());
    for (int row = 0; row < rows.size(); ++row)
        for (int col = 0; col < 3; ++col)
            table.setCell(col, row, rows[row][col]);
}

// What the grid does with a match: a data row becomes the operator's row.
void follow(Table &table, const Position &at)
{
    // A header hit (row 0), or any position whose row is not positive, leaves the current row
    // alone. headerMatchKeepsItsPlace depends on this.
    if (at.row > 0)
        table.setCurrentRow(at.row);
}

} // namespace

class TestTableSearch : public QObject
{
    Q_OBJECT

private slots:
    void walksMatchesInOrderAndWraps_data();
    void walksMatchesInOrderAndWraps();
    void startsFromTheOperatorsRow_data();
    void startsFromTheOperatorsRow();
    void headerMatchKeepsItsPlace();
    void resultText_data();
    void resultText();
    void survivesTableShrinkingUnderTheLastMatch();
    void followsCellsChangedBetweenSteps_data();
    void followsCellsChangedBetweenSteps();
};

void TestTableSearch::walksMatchesInOrderAndWraps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QList<Position>>("expected");

    // 'иван' matches 'Иван Петров' in row 1 and 'ИВАН' in row 3, both in column 1, so Cyrillic is
    // compared without regard to case. The third step goes back to row 1.
    QTest::newRow("next ignores case, wraps to the top")
        << u"иван"_s << true << QList<Position>{{1, 1}, {1, 3}, {1, 1}};
    // 'тест' sits in column 2 of rows 2 and 4. Stepping back reaches row 4 first, then row 2, then
    // row 4 again.
    QTest::newRow("previous wraps to the bottom")
        << u"тест"_s << false << QList<Position>{{2, 4}, {2, 2}, {2, 4}};
    // Only header cell {0,0} holds 'Дата'. Because follow does not move to row 0, the second step
    // finds the same cell.
    QTest::newRow("date column and header row are searched")
        << u"Дата"_s << true << QList<Position>{{0, 0}, {0, 0}};
    // Each of the four dates holds '02.2024' once, so the steps run down column 0 from row 1 to
    // row 4, then wrap to row 1.
    QTest::newRow("two hits in one row come one by one")
        << u"02.2024"_s << true << QList<Position>{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 1}};
    QTest::newRow("no match") << u"Стоян"_s << true << QList<Position>{{}, {}};
    QTest::newRow("empty text finds nothing") << QString() << false << QList<Position>{{}};
}

void TestTableSearch::walksMatchesInOrderAndWraps()
{
    QFETCH(QString, text);
    QFETCH(bool, forward);
    QFETCH(QList<Position>, expected);
    Table table(3);
    fillLog(table);
    TableSearch search(&table);
    search.setText(text);
    for (int step = 0; step < expected.size(); ++step) {
        const Position at = forward ? search.findNext() : search.findPrev();
        QVERIFY2(at == expected[step],
                 qPrintable(u"step %1: got %2,%3"_s.arg(step).arg(at.col).arg(at.row)));
        follow(table, at);
    }
}

void TestTableSearch::startsFromTheOperatorsRow_data()
{
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<Position>("expected");

    // "тест" is in rows 2 and 4.
    QTest::newRow("next from row 3") << 3 << true << Position{2, 4};
    // When the operator's row differs from the last match, that row is searched first in either
    // direction. A match on it is returned, not skipped.
    QTest::newRow("next from a matching row finds it") << 2 << true << Position{2, 2};
    QTest::newRow("previous from row 3") << 3 << false << Position{2, 2};
    QTest::newRow("previous from a matching row finds it") << 2 << false << Position{2, 2};
}

void TestTableSearch::startsFromTheOperatorsRow()
{
    QFETCH(int, currentRow);
    QFETCH(bool, forward);
    QFETCH(Position, expected);
    Table table(3);
    fillLog(table);
    TableSearch search(&table);
    search.setText(u"тест"_s);
    // Going back from row 1, row 0 has no match, so the search wraps to {2,4}. follow then moves
    // the current row to 4, and the data row moves it somewhere else.
    table.setCurrentRow(1);
    follow(table, search.findPrev()); // an earlier search left its place on row 4...
    table.setCurrentRow(currentRow);  // ...then the operator clicked elsewhere
    QCOMPARE(forward ? search.findNext() : search.findPrev(), expected);
}

void TestTableSearch::headerMatchKeepsItsPlace()
{
    Table table(3);
    fillLog(table);
    TableSearch search(&table);
    // 'ст' also occurs in 'възстановена' (row 3) and in row 4's 'тест', so the matches are {1,0},
    // {2,2}, {2,3} and {2,4}.
    search.setText(u"Ст"_s); // header "Устройство", then "тест" in row 2
    table.setCurrentRow(3);
    // With no earlier match, the step starts on current row 3 itself and stops at {2,3}. This
    // result is not followed, so the row stays 3.
    QCOMPARE(search.findPrev(), (Position{2, 3}));
    // The trace goes {2,2}, which moves the row to 2, then {1,0}, which leaves it at 2.
    follow(table, search.findPrev());
    follow(table, search.findPrev());
    QCOMPARE(search.lastMatch(), (Position{1, 0}));
    QCOMPARE(table.currentRow(), 2);
    // The header hit did not move the operator's row; the next step goes on from the header.
    QCOMPARE(search.findNext(), (Position{2, 2}));
}

void TestTableSearch::resultText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // 'батерия' matches rows 1 and 3, so the count is 2. The first %d takes the step's 1-based
    // place, which is 0 before any step, and the second takes the count.
    QTest::newRow("before any step") << u"батерия"_s << 0 << u"(%d of %d)"_s << u"(0 of 2)"_s;
    QTest::newRow("second of two") << u"батерия"_s << 2 << u"(%d of %d)"_s << u"(2 of 2)"_s;
    // The third step wraps back to row 1, so the place is 1 again.
    QTest::newRow("wrapped back to first") << u"батерия"_s << 3 << u"(%d of %d)"_s << u"(1 of 2)"_s;
    QTest::newRow("nothing found") << u"xyz"_s << 1 << u"(%d of %d)"_s << u"(0 of 0)"_s;
    QTest::newRow("translated format") << u"мария"_s << 1 << u"%d от %d"_s << u"1 от 1"_s;
    // Only two numbers are put into the format. The expected text shows what is left of its other
    // percent codes.
    QTest::newRow("hostile format only fills two")
        << u"мария"_s << 1 << u"%d%s%d%n%x%"_s << u"11%d%n%x%"_s;
}

void TestTableSearch::resultText()
{
    QFETCH(QString, text);
    QFETCH(int, steps);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    Table table(3);
    fillLog(table);
    TableSearch search(&table);
    search.setText(text);
    for (int i = 0; i < steps; ++i)
        follow(table, search.findNext());
    QCOMPARE(search.resultText(format), expected);
}

void TestTableSearch::survivesTableShrinkingUnderTheLastMatch()
{
    Table table(3);
    fillLog(table);
    TableSearch search(&table);
    search.setText(u"тест"_s);
    follow(table, search.findNext());
    follow(table, search.findNext());
    QCOMPARE(search.lastMatch(), (Position{2, 4}));
    // After two next steps the last match is {2,4} and the current row is 4. Cutting to three rows
    // leaves only row 2's 'тест'. The index is then expected to be 0, and the next step to return
    // that match.
    table.setRows(3); // row 4 is cut off; its text stays stored but is no longer in the table
    QCOMPARE(search.matchCount(), 1);
    QCOMPARE(search.matchIndex(), 0);
    QCOMPARE(search.findNext(), (Position{2, 2}));
}

void TestTableSearch::followsCellsChangedBetweenSteps_data()
{
    QTest::addColumn<std::function<void(Table &)>>("change");
    QTest::addColumn<int>("count");
    QTest::addColumn<Position>("next");

    // 'Тест' at {1,3} adds a third match. Matches are ordered by row, then column, so the step
    // after {2,2} is {1,3}, ahead of {2,4}.
    QTest::newRow("text gains a match")
        << std::function<void(Table &)>([](Table &t) { t.setCell(1, 3, u"Тест"_s); }) << 3
        << Position{1, 3};
    // Row 4 stops matching, so the next step wraps to the kept match {2,2} itself.
    QTest::newRow("text loses its match")
        << std::function<void(Table &)>([](Table &t) { t.setCell(2, 4, u"Ниска батерия"_s); }) << 1
        << Position{2, 2};
    // Removing row 1 shifts later rows up: {2,2} becomes {2,1} and {2,4} becomes {2,3}, which is
    // the next match.
    QTest::newRow("row removed above")
        << std::function<void(Table &)>([](Table &t) { t.RemoveRows(1, 1); }) << 2
        << Position{2, 3};
    // Dropping column 2 removes every 'тест', so there are no matches and no position.
    QTest::newRow("column cut off")
        << std::function<void(Table &)>([](Table &t) { t.setCols(2); }) << 0 << Position{};
    // New row 5 adds a third match, but the next step after {2,2} is still {2,4}.
    QTest::newRow("row added") << std::function<void(Table &)>([](Table &t) {
        t.setRows(6);
        t.setCell(2, 5, u"Тест на батерия"_s);
    }) << 3 << Position{2, 4};
}

// Found matches are kept between clicks; every kind of change to the table must be seen.
void TestTableSearch::followsCellsChangedBetweenSteps()
{
    QFETCH(std::function<void(Table &)>, change);
    QFETCH(int, count);
    QFETCH(Position, next);
    Table table(3);
    fillLog(table);
    TableSearch search(&table);
    search.setText(u"тест"_s);
    follow(table, search.findNext());
    QCOMPARE(search.lastMatch(), (Position{2, 2}));
    QCOMPARE(search.matchCount(), 2);

    change(table);

    QCOMPARE(search.matchCount(), count);
    QCOMPARE(search.findNext(), next);
}

QTEST_GUILESS_MAIN(TestTableSearch)
#include "tst_tablesearch.moc"
