#include "ui/widgets/GridView.h"
#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/SearchFooter.h"
#include "common/Table.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The event log as the log window shows it.
struct LogFixture
{
    LogFixture()
        : table(3)
        , grid(&table)
        , footer(&grid)
    {
        const QList<QStringList> rows = {
            {u"Дата"_qs, u"Устройство"_qs, u"Събитие"_qs},
            {u"01.02.2024 10:00"_qs, u"Иван"_qs, u"Ниска батерия"_qs},
            {u"01.02.2024 11:00"_qs, u"Мария"_qs, u"Успешен тест"_qs},
            {u"02.02.2024 09:00"_qs, u"Георги"_qs, u"Батерия възстановена"_qs},
            {u"03.02.2024 08:00"_qs, u"Петър"_qs, u"Неуспешен тест"_qs},
        };
        table.setRows(rows.size());
        for (int row = 0; row < rows.size(); ++row)
            for (int col = 0; col < 3; ++col)
                table.setCell(col, row, rows[row][col]);
    }

    // Cyrillic cannot be typed through QTest's ASCII key table; the field reacts the same.
    void search(const QString &text) { footer.searchEdit()->setText(text); }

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
};

void TestSearchFooter::builtInTexts()
{
    LogFixture log;
    QCOMPARE(log.footer.findNextButton()->text(), u"Следващ"_qs);
    QCOMPARE(log.footer.findPrevButton()->text(), u"Предишен"_qs);
    QCOMPARE(log.footer.highlightButton()->text(), u"Освети"_qs);
    QCOMPARE(log.footer.hintFindNext(), u"Намери следващо съвпадение"_qs);
    QCOMPARE(log.footer.hintFindPrev(), u"Намери предишно съвпадение"_qs);
    QCOMPARE(log.footer.hintHighlight(), u"Освети намерените"_qs);
    QCOMPARE(log.footer.resultFormat(), u"(%d of %d)"_qs);
}

void TestSearchFooter::buttonsWalkTheGrid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clicks"); // n = next, p = previous, r = Return in the field
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QString>("result");

    QTest::newRow("next") << u"тест"_qs << u"n"_qs << 2 << u"(1 of 2)"_qs;
    QTest::newRow("next twice") << u"тест"_qs << u"nn"_qs << 4 << u"(2 of 2)"_qs;
    QTest::newRow("next wraps") << u"тест"_qs << u"nnn"_qs << 2 << u"(1 of 2)"_qs;
    QTest::newRow("previous from the top wraps") << u"батерия"_qs << u"p"_qs << 1
                                                 << u"(1 of 2)"_qs;
    QTest::newRow("previous after next") << u"батерия"_qs << u"np"_qs << 3 << u"(2 of 2)"_qs;
    QTest::newRow("return finds next") << u"георги"_qs << u"r"_qs << 3 << u"(1 of 1)"_qs;
    QTest::newRow("no match leaves the row") << u"Стоян"_qs << u"n"_qs << 1 << u"(0 of 0)"_qs;
}

void TestSearchFooter::buttonsWalkTheGrid()
{
    QFETCH(QString, text);
    QFETCH(QString, clicks);
    QFETCH(int, currentRow);
    QFETCH(QString, result);
    LogFixture log;
    log.search(text);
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
    QCOMPARE(log.grid.currentIndex().row(), currentRow - 1);
    QCOMPARE(log.footer.resultLabel()->text(), result);
}

void TestSearchFooter::highlightMarksMatchesAndFollowsTyping()
{
    LogFixture log;
    log.search(u"тест"_qs);
    QVERIFY(!log.grid.isMarked(2, 2)); // marks only while the toggle is on

    QTest::mouseClick(log.footer.highlightButton(), Qt::LeftButton);
    QVERIFY(log.grid.isMarked(2, 2));
    QVERIFY(log.grid.isMarked(2, 4));
    QVERIFY(!log.grid.isMarked(2, 1));

    // Typing narrows the marks at once.
    QTest::keyClicks(log.footer.searchEdit(), u" "_qs);
    QVERIFY(!log.grid.isMarked(2, 2));
    QTest::keyClick(log.footer.searchEdit(), Qt::Key_Backspace);
    QVERIFY(log.grid.isMarked(2, 2));

    QTest::mouseClick(log.footer.highlightButton(), Qt::LeftButton);
    QVERIFY(!log.grid.isMarked(2, 2));
}

void TestSearchFooter::translatedTextsAreShownPlain()
{
    LogFixture log;
    const QString hostile = u"<img src=x>Next"_qs;
    log.footer.setFindNextCaption(hostile);
    log.footer.setHintFindNext(hostile);
    log.footer.setResultFormat(u"<b>%d</b> of %d"_qs);
    QCOMPARE(log.footer.findNextCaption(), hostile);
    QCOMPARE(log.footer.findNextButton()->toolTip(), plainToolTip(hostile));
    QVERIFY(!log.footer.findNextButton()->toolTip().contains(u"<img"_qs));

    log.search(u"мария"_qs);
    QTest::mouseClick(log.footer.findNextButton(), Qt::LeftButton);
    QCOMPARE(log.footer.resultLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(log.footer.resultLabel()->text(), u"<b>1</b> of 1"_qs);
}

QTEST_MAIN(TestSearchFooter)
#include "tst_searchfooter.moc"
