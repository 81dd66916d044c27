/*
 * Tests SearchFooter attached to a GridView over a Table, using a five-row event log whose row 0
 * holds the column headers. A search is started by setting the field's text, then driven by the
 * next and previous buttons, Return or the highlight toggle. The tests check the table's current
 * row, the grid's current index, the result label and the grid's marks. Texts set on the footer
 * are checked to appear as plain text, and a full window checks Tab and the Find shortcut.
 */
#include "common/Table.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/SearchFooter.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The event log as the log window shows it.
struct LogFixture
{
    // Three columns; row 0 holds the headers and rows 1 to 4 the events.
    LogFixture()
        : table(3)
        , grid(&table)
        , footer(&grid)
    {
        const QList<QStringList> rows = {
            {u"Дата"_s, u"Устройство"_s, u"Събитие"_s},
            {u"01.02.2024 10:00"_s, u"Иван"_s, u"Ниска батерия"_s},
            {u"01.02.2024 11:00"_s, u"Мария"_s, u"Успешен тест"_s},
            {u"02.02.2024 09:00"_s, u"Георги"_s, u"Батерия възстановена"_s},
            {u"03.02.2024 08:00"_s, u"Петър"_s, u"Неуспешен тест"_s},
        };
        // Rows are set before any cell is written, so every setCell below lands in an existing
        // row.
        table.setRows(rows.size());
        for (int row = 0; row < rows.size(); ++row)
            for (int col = 0; col < 3; ++col)
                table.setCell(col, row, rows[row][col]);
    }

    // Cyrillic cannot be typed through QTest's ASCII key table; the field reacts the same.
    void search(const QString &text) { footer.searchEdit()->setText(text); }

    // Declaration order is construction order: table before grid before footer, because each is
    // passed to the next in the initialiser list.
    Table table;
    GridView grid;
    SearchFooter footer;
};

} // namespace

class TestSearchFooter : public QObject
{
    Q_OBJECT

private slots:
    void builtInTexts();
    void buttonsWalkTheGrid_data();
    void buttonsWalkTheGrid();
    void highlightMarksMatchesAndFollowsTyping();
    void translatedTextsAreShownPlain();
    void keyboardReachesTheSearchField();
};

void TestSearchFooter::builtInTexts()
{
    LogFixture log;
    // Built-in captions carry & mnemonics.
    QCOMPARE(log.footer.findNextButton()->text(), u"&Следващ"_s);
    QCOMPARE(log.footer.findPrevButton()->text(), u"&Предишен"_s);
    QCOMPARE(log.footer.highlightButton()->text(), u"&Освети"_s);
    QCOMPARE(log.footer.hintFindNext(), u"Намери следващо съвпадение"_s);
    QCOMPARE(log.footer.hintFindPrev(), u"Намери предишно съвпадение"_s);
    QCOMPARE(log.footer.hintHighlight(), u"Освети намерените"_s);
    // The two %d are filled with the match's number and the match count, as in "(1 от 2)".
    QCOMPARE(log.footer.resultFormat(), u"(%d от %d)"_s);
}

void TestSearchFooter::buttonsWalkTheGrid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clicks"); // n = next, p = previous, r = Return in the field
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QString>("result");

    // "тест" occurs in the events of rows 2 and 4, so the first next lands on row 2, match 1 of 2.
    QTest::newRow("next") << u"тест"_s << u"n"_s << 2 << u"(1 от 2)"_s;
    QTest::newRow("next twice") << u"тест"_s << u"nn"_s << 4 << u"(2 от 2)"_s;
    // A third next goes past row 4 and wraps to row 2.
    QTest::newRow("next wraps") << u"тест"_s << u"nnn"_s << 2 << u"(1 от 2)"_s;
    // "батерия" matches rows 1 and 3; a single previous gives row 1, shown as match 1 of 2.
    QTest::newRow("previous from the top wraps") << u"батерия"_s << u"p"_s << 1 << u"(1 от 2)"_s;
    // Next goes to row 1, then previous wraps back to row 3, match 2 of 2.
    QTest::newRow("previous after next") << u"батерия"_s << u"np"_s << 3 << u"(2 от 2)"_s;
    // Lower-case "георги" finds "Георги" in row 3, so matching ignores case.
    QTest::newRow("return finds next") << u"георги"_s << u"r"_s << 3 << u"(1 от 1)"_s;
    // Without a match the current row stays at 1 and the label reads "(0 от 0)".
    QTest::newRow("no match leaves the row") << u"Стоян"_s << u"n"_s << 1 << u"(0 от 0)"_s;
}

void TestSearchFooter::buttonsWalkTheGrid()
{
    QFETCH(QString, text);
    QFETCH(QString, clicks);
    QFETCH(int, currentRow);
    QFETCH(QString, result);
    LogFixture log;
    log.search(text);
    // Setting the text alone runs no search step, so the label stays empty.
    QCOMPARE(log.footer.resultLabel()->text(), QString()); // nothing searched yet
    for (const QChar click : clicks) {
        if (click == u'n')
            QTest::mouseClick(log.footer.findNextButton(), Qt::LeftButton);
        else if (click == u'p')
            QTest::mouseClick(log.footer.findPrevButton(), Qt::LeftButton);
        else
            QTest::keyClick(log.footer.searchEdit(), Qt::Key_Return);
    }
    QCOMPARE(log.table.currentRow(), currentRow);
    // The grid's index row is one less than the table's current row: table row 2 is grid row 1.
    QCOMPARE(log.grid.currentIndex().row(), currentRow - 1);
    QCOMPARE(log.footer.resultLabel()->text(), result);
}

void TestSearchFooter::highlightMarksMatchesAndFollowsTyping()
{
    LogFixture log;
    log.search(u"тест"_s);
    // (2, 2) and (2, 4) are the positions of the two matching event cells, checked against (2, 1),
    // which does not match.
    QVERIFY(!log.grid.isMarked(2, 2)); // marks only while the toggle is on

    QTest::mouseClick(log.footer.highlightButton(), Qt::LeftButton);
    QVERIFY(log.grid.isMarked(2, 2));
    QVERIFY(log.grid.isMarked(2, 4));
    QVERIFY(!log.grid.isMarked(2, 1));

    // Typing narrows the marks at once.
    QTest::keyClicks(log.footer.searchEdit(), u" "_s);
    QVERIFY(!log.grid.isMarked(2, 2));
    QTest::keyClick(log.footer.searchEdit(), Qt::Key_Backspace);
    QVERIFY(log.grid.isMarked(2, 2));

    // A second click turns the toggle off and clears the marks.
    QTest::mouseClick(log.footer.highlightButton(), Qt::LeftButton);
    QVERIFY(!log.grid.isMarked(2, 2));
}

void TestSearchFooter::translatedTextsAreShownPlain()
{
    LogFixture log;
    // Markup in a caption, a hint and a result format must reach the screen as literal text.
    const QString hostile = u"<img src=x>Next"_s;
    log.footer.setFindNextCaption(hostile);
    log.footer.setHintFindNext(hostile);
    log.footer.setResultFormat(u"<b>%d</b> of %d"_s);
    QCOMPARE(log.footer.findNextCaption(), hostile);
    // The tool tip passes through plainToolTip, so the img tag is not shown as markup.
    QCOMPARE(log.footer.findNextButton()->toolTip(), plainToolTip(hostile));
    QVERIFY(!log.footer.findNextButton()->toolTip().contains(u"<img"_s));

    log.search(u"мария"_s);
    QTest::mouseClick(log.footer.findNextButton(), Qt::LeftButton);
    QCOMPARE(log.footer.resultLabel()->textFormat(), Qt::PlainText);
    // The %d are filled but the <b> tags stay literal, because the label uses PlainText.
    QCOMPARE(log.footer.resultLabel()->text(), u"<b>1</b> of 1"_s);
}

void TestSearchFooter::keyboardReachesTheSearchField()
{
    // A real, active window is needed here, since focus changes and shortcuts depend on it.
    QWidget window;
    Table table(3);
    table.setRows(3);
    auto *grid = new GridView(&table, &window);
    auto *footer = new SearchFooter(grid, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(footer);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Tab leaves the grid for the next control rather than walking its cells.
    grid->setFocus();
    grid->setCurrentIndex(table.index(1, 0));
    // Tab moves focus out of the grid and leaves its current index where it was.
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(!grid->hasFocus());
    QCOMPARE(grid->currentIndex(), table.index(1, 0));

    grid->setFocus();
    // QTRY_VERIFY waits, since focus may move only after further event processing.
    QTest::keySequence(&window, QKeySequence::Find);
    QTRY_VERIFY(footer->searchEdit()->hasFocus());
}

QTEST_MAIN(TestSearchFooter)
#include "tst_searchfooter.moc"
