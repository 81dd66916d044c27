/*
 * Tests GridView, the view that shows a Table. Table row 0 holds the column headings, so table row
 * N is model row N-1; cellCentre and CellLook both account for this. fillDevices rebuilds a table
 * in one beginRebuild/endRebuild pass. The tests cover current-row syncing in both directions,
 * painting of the current row, fixed and stretched column widths across rebuilds and resizes,
 * double-click coordinates, date formatting of time columns, tool-tip hints for clipped cells, and
 * fonts and alignment taken from cell attributes.
 */
#include "common/Table.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PlainToolTip.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// A device list of a given length, names "Устройство N".
void fillDevices(Table &table, int devices)
{
    // Bracketing the changes makes them a single rebuild. The tests expect the view to reset its
    // model and keep its layout and selection afterwards.
    table.beginRebuild();
    table.setRows(devices + 1);
    table.setCell(0, 0, u"Ном."_s);
    table.setCell(1, 0, u"Име"_s);
    table.setCell(2, 0, u"Телефон"_s);
    for (int row = 1; row <= devices; ++row) {
        table.setInt(0, row, row);
        table.setCell(1, row, u"Устройство %1"_s.arg(row));
        // The phone number ends in the row number modulo 100, zero-padded to two digits: row 7
        // gives 0888123407 and row 105 gives 0888123405.
        table.setCell(2, row, u"08881234%1"_s.arg(row % 100, 2, 10, QChar(u'0')));
    }
    table.endRebuild();
}

// How the view's delegate dresses a cell before painting it.
struct CellLook : MatchDelegate
{
    using MatchDelegate::MatchDelegate;

    // Subclassing exposes initStyleOption to the test. The option starts from the view's palette
    // and font via initFrom, then gets the delegate's look for table cell (col,row) without
    // painting anything.
    QStyleOptionViewItem of(const GridView &view, int col, int row) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        initStyleOption(&option, view.model()->index(row - 1, col));
        return option;
    }
};

// Returns the centre of the cell's rectangle in viewport coordinates; the mouse tests click at
// this point.
QPoint cellCentre(const GridView &view, int col, int row)
{
    return view.visualRect(view.model()->index(row - 1, col)).center();
}

} // namespace

class TestGridView : public QObject
{
    Q_OBJECT

private slots:
    void currentRowFollowsTableAndClicks();
    void rowsAddedWhileHiddenAreInViewWhenShown();
    void currentRowIsPaintedYellow();
    void layoutSurvivesRebuild();
    void doubleClickReportsTableCoordinates();
    void stretchedColumnsShareTheRoom_data();
    void stretchedColumnsShareTheRoom();
    void timeColumnsShowDatesInTheLocale_data();
    void timeColumnsShowDatesInTheLocale();
    void clippedCellHint_data();
    void clippedCellHint();
    void cellAttributesShapeTheCell_data();
    void cellAttributesShapeTheCell();
};

void TestGridView::currentRowFollowsTableAndClicks()
{
    Table table(3);
    fillDevices(table, 200);
    GridView view(&table);
    view.resize(500, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Code moves the table's row: the view selects it and brings it into view.
    table.setCurrentRow(150);
    // Table row 150 is model row 149, because the heading row is not part of the model.
    QCOMPARE(view.currentIndex().row(), 149);
    QVERIFY(view.selectionModel()->isRowSelected(149, {}));
    // The current cell's rectangle must overlap the viewport, which shows the view scrolled down
    // to it in a 200-row list.
    QVERIFY(view.viewport()->rect().intersects(view.visualRect(view.currentIndex())));

    // The operator clicks a row: the table's current row follows.
    const int visibleRow = view.rowAt(10) + 2;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 1, visibleRow));
    QCOMPARE(table.currentRow(), visibleRow);
    // Exactly one row stays selected after the click.
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
}

void TestGridView::rowsAddedWhileHiddenAreInViewWhenShown()
{
    // The Event log's way: each entry appended and made current, the log window closed.
    Table table(3);
    fillDevices(table, 20);
    GridView view(&table);
    view.resize(500, 300);
    for (int entry = 0; entry < 180; ++entry) {
        // Each entry goes after the last row. With 21 rows at the start (headings plus 20
        // devices), entry 0 becomes table row 21.
        const int row = table.rows();
        table.setRows(row + 1);
        table.setCell(1, row, u"Запис %1"_s.arg(entry));
        table.setCurrentRow(row);
    }
    // After 180 entries the table has 201 rows. Current row 200 is model row 199, which is rows()
    // - 2, and this already holds while the view is hidden.
    QCOMPARE(view.currentIndex().row(), table.rows() - 2);

    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.currentIndex().row(), table.rows() - 2);
    QVERIFY(view.selectionModel()->isRowSelected(table.rows() - 2, {}));
    // Scrolling may complete only after the view is shown, so the check retries until the current
    // row lies inside the viewport.
    QTRY_VERIFY(view.viewport()->rect().intersects(view.visualRect(view.currentIndex())));
}

void TestGridView::currentRowIsPaintedYellow()
{
    Table table(3);
    fillDevices(table, 5);
    GridView view(&table);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    table.setCurrentRow(3);
    view.clearFocus(); // the colour must hold when the grid does not have the focus too

    const QImage shot = view.viewport()->grab().toImage();
    const QRect current = view.visualRect(view.model()->index(2, 2));
    const QRect other = view.visualRect(view.model()->index(0, 2));
    // Sample the cell's right end, where no text is drawn.
    const QPoint sampleCurrent(current.right() - 3, current.center().y());
    const QPoint sampleOther(other.right() - 3, other.center().y());
    // The current row's cell must match the view's current-row colour exactly, and another row's
    // cell must not.
    QCOMPARE(shot.pixelColor(sampleCurrent), GridView::kCurrentRowColor);
    QVERIFY(shot.pixelColor(sampleOther) != GridView::kCurrentRowColor);
}

void TestGridView::layoutSurvivesRebuild()
{
    Table table(4);
    fillDevices(table, 3);
    GridView view(&table);
    // Four designed widths with column 1 stretched; the other three stay fixed.
    view.setColumnWidths({50, 415, 175, 145});
    view.setStretchColumn(1);
    view.resize(900, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    table.setCurrentRow(2);

    fillDevices(table, 40); // a whole rebuild resets the model
    QHeaderView *header = view.horizontalHeader();
    QCOMPARE(header->sectionSize(0), 50);
    QCOMPARE(header->sectionSize(2), 175);
    QCOMPARE(header->sectionSize(3), 145);
    // The stretched column takes the rest of the width, whatever the view is given.
    QCOMPARE(header->sectionSize(1), view.viewport()->width() - 50 - 175 - 145);
    QCOMPARE(header->length(), view.viewport()->width());
    // The selection survives the model reset: table row 2 is still model row 1.
    QCOMPARE(view.currentIndex().row(), table.currentRow() - 1);
    QVERIFY(view.selectionModel()->isRowSelected(table.currentRow() - 1, {}));
    QCOMPARE(header->font().bold(), true);
    // The bold header and the always-shown vertical scroll bar are expected to outlive the rebuild
    // too.
    QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestGridView::doubleClickReportsTableCoordinates()
{
    Table table(3);
    fillDevices(table, 5);
    GridView view(&table);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // dblClickCell carries the column first, then the table row.
    QSignalSpy spy(&view, &GridView::dblClickCell);

    // A double-click arrives after the press and release of its first click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 2, 4));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 2, 4));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    // Table row 4 is reported, not model row 3.
    QCOMPARE(spy.at(0).at(1).toInt(), 4);
    // The view never opens an editor on a double-click.
    QVERIFY(!view.viewport()->findChild<QLineEdit *>());
}

void TestGridView::stretchedColumnsShareTheRoom_data()
{
    // Widths 100, 100 and 300 with columns 1 and 2 stretched; the view as wide as given, and
    // column 0 then dragged to dragTo.
    QTest::addColumn<int>("viewWidth");
    QTest::addColumn<int>("dragTo");
    // The stretched columns split their room in the designed ratio 100:300, so column 1 gets a
    // quarter. With 1200 to share, that is about 300 and 900.
    QTest::newRow("wide window") << 1400 << 100;
    QTest::newRow("window as designed") << 540 << 100;
    QTest::newRow("first column dragged wider") << 1000 << 400;
    QTest::newRow("first column fitted narrower") << 1000 << 40;
}

void TestGridView::stretchedColumnsShareTheRoom()
{
    QFETCH(int, viewWidth);
    QFETCH(int, dragTo);
    Table table(3);
    fillDevices(table, 3);
    GridView view(&table);
    view.setColumnWidths({100, 100, 300});
    view.setStretchColumns({1, 2});
    view.resize(viewWidth, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView *header = view.horizontalHeader();
    // Simulates the operator dragging column 0 after the view has been laid out.
    header->resizeSection(0, dragTo);

    QCOMPARE(header->sectionSize(0), dragTo);
    // Together the stretched columns reach the view's edge, each taking its set share.
    const int room = view.viewport()->width() - dragTo;
    QCOMPARE(header->sectionSize(1) + header->sectionSize(2), room);
    // Allows one pixel for rounding when the room does not divide evenly into quarters.
    QVERIFY2(qAbs(header->sectionSize(1) - room / 4) <= 1,
             qPrintable(u"%1 of %2"_s.arg(header->sectionSize(1)).arg(room)));
    QCOMPARE(header->length(), view.viewport()->width());

    // A rebuild keeps the share.
    fillDevices(table, 10);
    // The rebuild brings column 0 back to its designed 100, and the stretched pair still fills the
    // rest.
    QCOMPARE(header->sectionSize(1) + header->sectionSize(2), view.viewport()->width() - 100);
}

void TestGridView::timeColumnsShowDatesInTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QDateTime>("shown"); // invalid: shown empty
    const QDateTime march12(QDate(2024, 3, 12), QTime(10, 0));
    const QDateTime lastSecond(QDate(2038, 1, 19), QTime(3, 14, 7));
    const QLocale bulgarian(QLocale::Bulgarian, QLocale::Bulgaria);
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QTest::newRow("Bulgarian") << bulgarian << u"1710237600"_s << march12;
    QTest::newRow("English") << english << u"1710237600"_s << march12;
    // 2147483647 is the largest signed 32-bit value.
    QTest::newRow("last 32-bit second") << english << u"2147483647"_s << lastSecond;
    // An empty cell, zero and non-numeric text are all expected to show as an empty cell.
    QTest::newRow("no failure") << bulgarian << QString() << QDateTime();
    QTest::newRow("zero") << english << u"0"_s << QDateTime();
    QTest::newRow("not a number") << english << u"вчера"_s << QDateTime();
}

void TestGridView::timeColumnsShowDatesInTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, cell);
    QFETCH(QDateTime, shown);
    // Keeps the default locale so it can be set back at the end.
    const QLocale before;
    QLocale::setDefault(locale);
    Table table(5);
    fillDevices(table, 2);
    table.setCell(3, 1, cell);
    table.setCell(4, 2, cell);
    GridView view(&table);
    // Hints are switched on explicitly, so the tool-tip check below depends only on the column's
    // width.
    view.setHintClipped(true);
    view.setColumnWidths({50, 269, 121, 80, 80});
    view.setStretchColumn(1);
    // Columns 3 and 4 are shown as dates. The cells written at (3,1) and (4,2) appear at model
    // rows 0 and 1.
    view.setTimeColumns({3, 4});
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The expected text is the locale's short date, a space and its short time. An invalid date
    // expects an empty string.
    const QString expected = shown.isValid()
                                 ? locale.toString(shown.date(), QLocale::ShortFormat) + u' ' +
                                       locale.toString(shown.time(), QLocale::ShortFormat)
                                 : QString();
    QCOMPARE(view.model()->index(0, 3).data().toString(), expected);
    QCOMPARE(view.model()->index(1, 4).data().toString(), expected);
    // Other columns, and the table itself, keep their text.
    QCOMPARE(view.model()->index(0, 2).data().toString(), table.cell(2, 1));
    // Formatting happens only in what the model returns; the Table keeps the raw value.
    QCOMPARE(table.cell(3, 1), cell);

    // The column is wide enough for the date: it is not cut, so it needs no hint.
    QToolTip::hideText();
    const QPoint at = cellCentre(view, 3, 1);
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &help);
    QVERIFY(!QToolTip::isVisible());
    QLocale::setDefault(before);
}

void TestGridView::clippedCellHint_data()
{
    QTest::addColumn<QString>("text");
    // The cell's own font size; 0 for the view's font, -1 for the view's font with the grid's
    // hints switched off.
    QTest::addColumn<int>("cellPoints");
    QTest::addColumn<bool>("hinted");
    QTest::newRow("fits") << u"Иван"_s << 0 << false;
    QTest::newRow("too wide") << u"Иван Петров Иванов от село Горно Нановско"_s << 0 << true;
    QTest::newRow("markup stays text")
        << u"<b>Иван</b> <img src=x> <a href=y>връзка</a> !!"_s << 0 << true;
    QTest::newRow("too wide in the cell's own font") << u"Иван"_s << 60 << true;
    QTest::newRow("too wide, hints switched off")
        << u"Иван Петров Иванов от село Горно Нановско"_s << -1 << false;
}

void TestGridView::clippedCellHint()
{
    QFETCH(QString, text);
    QFETCH(int, cellPoints);
    QFETCH(bool, hinted);
    Table table(2);
    table.setCell(1, 1, text);
    // Only positive sizes set attributes. A 60-point font in a 120-wide column is expected to clip
    // even the short name.
    if (cellPoints > 0) {
        CellAttributes big;
        big.fontName = u"Sans"_s;
        big.fontSize = cellPoints;
        table.setAttributes(1, 1, big);
    }
    GridView view(&table);
    // Every grid hints unless told not to.
    if (cellPoints < 0)
        view.setHintClipped(false);
    // Column 1 is 120 wide, which is enough for the short name in the view's own font.
    view.setColumnWidths({40, 120});
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Hides any tool-tip left from an earlier data row, so isVisible reflects only this event.
    QToolTip::hideText();

    const QPoint at = cellCentre(view, 1, 1);
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &help);
    if (hinted) {
        // The tool-tip may appear after the event returns, so this check retries.
        QTRY_VERIFY(QToolTip::isVisible());
        // The hint is compared with plainToolTip's rendering of the raw cell text, so markup in
        // the cell must come out as text.
        QCOMPARE(QToolTip::text(), plainToolTip(text));
    } else {
        QVERIFY(!QToolTip::isVisible());
    }
}

void TestGridView::cellAttributesShapeTheCell_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QStringList>("fontStyle");
    QTest::addColumn<int>("horizontal");
    // Alignment names in the attributes are expected to map to Qt horizontal flags: taRightJustify
    // to AlignRight and taCenter to AlignHCenter.
    QTest::newRow("number cell") << u"taRightJustify"_s << u"Tahoma"_s << QStringList()
                                 << int(Qt::AlignRight);
    QTest::newRow("centred, bold")
        << u"taCenter"_s << u"Verdana"_s << QStringList{u"fsBold"_s} << int(Qt::AlignHCenter);
    QTest::newRow("no font of its own")
        << u"taRightJustify"_s << QString() << QStringList() << int(Qt::AlignRight);
}

void TestGridView::cellAttributesShapeTheCell()
{
    QFETCH(QString, alignment);
    QFETCH(QString, fontName);
    QFETCH(QStringList, fontStyle);
    QFETCH(int, horizontal);
    Table table(2);
    table.setCell(0, 1, u"12"_s);
    table.setCell(1, 1, u"Иван"_s);
    CellAttributes attributes;
    attributes.alignment = alignment;
    attributes.fontName = fontName;
    attributes.fontSize = 12;
    attributes.fontStyle = fontStyle;
    table.setAttributes(0, 1, attributes);
    GridView view(&table);
    // The 9-point view font makes a cell that falls back to the view's font easy to tell apart
    // from the 12-point attribute size.
    QFont viewFont(u"Sans Serif"_s);
    viewFont.setPointSize(9);
    view.setFont(viewFont);
    const CellLook look(&table);

    // The font asked for, whatever face the machine resolves it to.
    const QStyleOptionViewItem number = look.of(view, 0, 1);
    QCOMPARE(int(number.displayAlignment & Qt::AlignHorizontal_Mask), horizontal);
    QCOMPARE(number.font.family(), fontName.isEmpty() ? view.font().family() : fontName);
    // With no font name, the attribute font is ignored as a whole, size included, so the cell
    // keeps the view's 9 points.
    QCOMPARE(number.font.pointSize(), fontName.isEmpty() ? 9 : 12);
    QCOMPARE(number.font.bold(), fontStyle.contains(u"fsBold"_s));

    // A cell without attributes is left as the view draws it.
    const QStyleOptionViewItem name = look.of(view, 1, 1);
    QCOMPARE(int(name.displayAlignment & Qt::AlignHorizontal_Mask), int(Qt::AlignLeft));
    QCOMPARE(name.font.family(), view.font().family());
}

QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
