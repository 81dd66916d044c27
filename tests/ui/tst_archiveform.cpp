/*
 * Drives the archive browser over a temporary folder of empty files and checks which archive a
 * double click, Enter, the cancel button or the close box chooses. It also checks that the
 * window's translatable properties are all registered. Each test builds its own folder and dialog
 * and shows it. It then waits for the window to be exposed or active before sending any mouse or
 * key input. A chosen archive hides the dialog with Accepted; choosing nothing either leaves it
 * open or ends it as Rejected with an empty choice.
 */
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"
#include "ui/TArchiveForm.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/SearchFooter.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestArchiveForm : public QObject
{
    Q_OBJECT

private slots:
    void doubleClickChoosesOnlyArchiveRows_data();
    void doubleClickChoosesOnlyArchiveRows();
    void cancelAndCloseBoxChooseNothing_data();
    void cancelAndCloseBoxChooseNothing();
    void enterOnTheListChoosesInTheSearchFieldSearches();
    void listCoversTheWindowsProperties();
};

namespace {

// An archive folder holding the given (empty) files.
QString archiveFolder(const QTemporaryDir &dir, const QStringList &files)
{
    // Only the file names matter here, so opening each one for writing creates it empty. If any
    // file cannot be created, the helper returns an empty path instead of the folder.
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
    }
    return dir.path();
}

// Rows are counted as the table counts them, so row 0 is the header and data row r is model row r
// - 1. For example, col 1, row 2 targets the centre of model index (1, 1); row 0 targets a point 5
// pixels into that column's header section.
void doubleClick(GridView *grid, int col, int row)
{
    QWidget *target = grid->viewport();
    QPoint at;
    if (row == 0) {
        target = grid->horizontalHeader();
        at = QPoint(grid->horizontalHeader()->sectionViewportPosition(col) + 5, 5);
    } else {
        at = grid->visualRect(grid->model()->index(row - 1, col)).center();
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
}

} // namespace

void TestArchiveForm::doubleClickChoosesOnlyArchiveRows_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("chosen");

    const QStringList two = {u"20231015_0930.zip"_s, u"20231016_1000.zip"_s};
    // Both archive rows use the same two files, so the only thing that changes between these rows
    // is which row is double-clicked.
    QTest::newRow("second archive") << two << 2 << u"20231016_1000.zip"_s;
    QTest::newRow("first archive") << two << 1 << u"20231015_0930.zip"_s;
    QTest::newRow("header row") << two << 0 << QString();
    // An empty folder still gives the table a blank data row, so row 1 exists but holds no archive
    // and chooses nothing.
    QTest::newRow("empty folder, empty row") << QStringList() << 1 << QString();
}

void TestArchiveForm::doubleClickChoosesOnlyArchiveRows()
{
    QFETCH(QStringList, files);
    QFETCH(int, row);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    TArchiveForm browser(archiveFolder(dir, files));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    // The table holds the header plus one row per archive, and never fewer than two rows: two
    // files give 3 rows, and no files give 2.
    QCOMPARE(browser.table().rows(), std::max<int>(2, files.size() + 1));
    QVERIFY(browser.ArchiveGrid()->isColumnHidden(2)); // the file name stays out of sight
    // Column 1 shows the first archive's file name as a date and time; the cell stays empty when
    // the folder is empty.
    QCOMPARE(browser.table().cell(1, 1), files.isEmpty() ? QString() : u"15.10.2023  09:30"_s);

    doubleClick(browser.ArchiveGrid(), 1, row);
    QCOMPARE(browser.chosenArchive(), chosen);
    // The window hides only when an archive was chosen; a double click on the header or on the
    // blank row leaves it open.
    QCOMPARE(browser.isVisible(), chosen.isEmpty());
    if (!chosen.isEmpty())
        QCOMPARE(browser.result(), int(QDialog::Accepted));
}

void TestArchiveForm::cancelAndCloseBoxChooseNothing_data()
{
    // false clicks JvBitBtn1, while true closes the window as its close box would.
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Отказ") << false;
    QTest::newRow("close box") << true;
}

void TestArchiveForm::cancelAndCloseBoxChooseNothing()
{
    QFETCH(bool, closeBox);
    QTemporaryDir dir;
    TArchiveForm browser(archiveFolder(dir, {u"20231015_0930.zip"_s}));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    if (closeBox)
        browser.close();
    else
        QTest::mouseClick(browser.JvBitBtn1(), Qt::LeftButton);
    // Both ways hide the dialog as Rejected with no archive chosen.
    QVERIFY(!browser.isVisible());
    QCOMPARE(browser.result(), int(QDialog::Rejected));
    QCOMPARE(browser.chosenArchive(), QString());
}

void TestArchiveForm::enterOnTheListChoosesInTheSearchFieldSearches()
{
    QTemporaryDir dir;
    TArchiveForm browser(archiveFolder(dir, {u"20231015_0930.zip"_s, u"20231016_1000.zip"_s}));
    browser.show();
    browser.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&browser));

    // Enter in the search field: no archive chosen, the window stays.
    QLineEdit *search = browser.findChild<SearchFooter *>()->searchEdit();
    search->setFocus();
    QTest::keyClicks(search, u"2023"_s);
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(browser.isVisible());
    QCOMPARE(browser.chosenArchive(), QString());

    GridView *grid = browser.ArchiveGrid();
    grid->setFocus();
    // Makes row 2, the second archive, current, so that the Return below chooses it.
    grid->showCell(1, 2);
    QTest::keyClick(grid, Qt::Key_Return);
    // Return on the grid chooses the archive, unlike Return in the search field above.
    QCOMPARE(browser.chosenArchive(), u"20231016_1000.zip"_s);
    QCOMPARE(browser.result(), int(QDialog::Accepted));
}

void TestArchiveForm::listCoversTheWindowsProperties()
{
    QTemporaryDir dir;
    // An empty folder is enough here, because only the list of properties is compared.
    TArchiveForm browser(dir.path());
    TranslationRegistry registry;
    browser.registerTranslations(registry.list(u"ArchiveForm"_s));
    // An empty result means no difference was found between the window's translatable properties
    // and those registered under ArchiveForm.
    QCOMPARE(TranslatableProperties::differences(registry, {u"ArchiveForm"_s}), QStringList());
}

QTEST_MAIN(TestArchiveForm)
#include "tst_archiveform.moc"
