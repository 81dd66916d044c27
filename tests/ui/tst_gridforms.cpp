/*
 * Checks three grid windows, each built over its own Table. AnyGridForm chooses a window by kind
 * name, owns it, and keeps a callback that registers the window's translations. The data-driven
 * layout test compares the caption, the designed column widths, the bold font and how columns
 * stretch on resize, then checks the registered translations for differences. The other tests
 * check three things: closing the log window hides it without deleting it, the battery window's
 * pop-up Delete action fires N2Click, and the battery texts switch to a loaded language and back.
 */
#include "common/Table.h"
#include "i18n/LanguageFile.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"
#include "ui/TBattForm.h"
#include "ui/TDevGridForm.h"
#include "ui/TLogForm.h"
#include "ui/widgets/GridView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One of the grid windows with its own table, built by kind.
struct AnyGridForm
{
    // The Table argument is the column count and matches the width lists in layout_data: 3 for the
    // log, 5 for devices and 4 for any other kind.
    explicit AnyGridForm(const QString &kind)
        : table(kind == u"LogForm"       ? 3
                : kind == u"DevGridForm" ? 5
                                         : 4)
    {
        if (kind == u"LogForm") {
            auto *log = new TLogForm(&table);
            form.reset(log);
            // The lambda holds a raw pointer to the window that form owns, so it can only be
            // called while form still holds that window.
            registerTranslations = [log](TranslationList &l) { log->registerTranslations(l); };
        } else if (kind == u"DevGridForm") {
            auto *devices = new TDevGridForm(&table);
            form.reset(devices);
            registerTranslations = [devices](TranslationList &l) {
                devices->registerTranslations(l);
            };
        } else {
            auto *batt = new TBattForm(&table);
            form.reset(batt);
            registerTranslations = [batt](TranslationList &l) { batt->registerTranslations(l); };
        }
    }

    // Declared before form, so it is destroyed after the window that was given its address.
    Table table;
    std::unique_ptr<GridForm> form;
    std::function<void(TranslationList &)> registerTranslations;
};

} // namespace

class TestGridForms : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void closingOnlyHides();
    void batteryPopupDeletesOnTheCurrentRow();
    void batteryTranslationsRoundTrip();
};

void TestGridForms::layout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("stretched");
    // Columns listed in dates may end up wider than designed, because the view widens them to fit
    // a formatted date. Stretched columns are not checked at the designed size at all.
    QTest::addColumn<QList<int>>("dates");
    QTest::addColumn<bool>("bold");

    QTest::newRow("log") << u"LogForm"_s << u"Лог"_s << QList<int>{140, 153, 241}
                         << QList<int>{1, 2} << QList<int>{} << false;
    QTest::newRow("devices") << u"DevGridForm"_s << u"DevGridForm"_s
                             << QList<int>{50, 269, 121, 80, 80} << QList<int>{1}
                             << QList<int>{3, 4} << false;
    QTest::newRow("battery") << u"BattForm"_s << u"Ниско ниво на батерия"_s
                             << QList<int>{50, 206, 175, 145} << QList<int>{1} << QList<int>{}
                             << true;
}

void TestGridForms::layout()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, stretched);
    QFETCH(QList<int>, dates);
    QFETCH(bool, bold);
    AnyGridForm window(kind);
    window.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
    QCOMPARE(window.form->windowTitle(), caption);
    GridView *grid = window.form->grid();
    QHeaderView *header = grid->horizontalHeader();
    // Columns that are neither dates nor stretched must keep their exact designed width; for
    // example, the log's column 0 stays 140.
    for (int col = 0; col < widths.size(); ++col) {
        if (dates.contains(col))
            QVERIFY(header->sectionSize(col) >= widths[col]);
        else if (!stretched.contains(col))
            QCOMPARE(header->sectionSize(col), widths[col]);
    }
    QCOMPARE(grid->font().bold(), bold);

    // A wide window gives its room to the names, so they are not cut short.
    const int designed = grid->viewport()->width();
    // A 1400-wide window gives the viewport more room than the design. The header must then fill
    // the viewport exactly, and the extra width must go to the stretched columns.
    window.form->resize(1400, 480);
    QTRY_VERIFY(grid->viewport()->width() > designed);
    QCOMPARE(header->length(), grid->viewport()->width());
    for (const int col : stretched)
        QVERIFY2(header->sectionSize(col) > widths[col], qPrintable(QString::number(col)));

    TranslationRegistry registry;
    window.registerTranslations(registry.list(kind));
    // With the window's texts registered under its kind, differences() must return an empty list
    // for that kind.
    QCOMPARE(TranslatableProperties::differences(registry, {kind}), QStringList());
}

void TestGridForms::closingOnlyHides()
{
    auto *table = new Table(3);
    // QPointer becomes null if the window is deleted, which is how the checks below tell hiding
    // apart from deletion.
    QPointer<TLogForm> log = new TLogForm(table);
    log->show();
    QVERIFY(log->close());
    // Flushes pending deleteLater calls, so a window that had deleted itself on close would
    // already be gone here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(log);
    QVERIFY(!log->isVisible());
    // The window is deleted before the table it was built over.
    delete log.data();
    delete table;
}

void TestGridForms::batteryPopupDeletesOnTheCurrentRow()
{
    Table problems(4);
    TBattForm batt(&problems);
    batt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&batt));
    QSignalSpy deleted(&batt, &TBattForm::N2Click);

    // The pop-up works on the empty row of an empty list too: the core decides it does nothing.
    QWidget *viewport = batt.grid()->viewport();
    const QPoint at(20, 10);
    // Queued before the event is sent. The menu runs its own event loop, and this fires inside it
    // while the pop-up is active. It triggers the action only when the menu holds a single Delete
    // action; otherwise nothing is triggered and the spy stays empty.
    QTimer::singleShot(0, &batt, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        const QList<QAction *> actions = menu->actions();
        if (actions.size() == 1 && actions.first()->text() == u"Изтриване")
            actions.first()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &event);
    QTRY_COMPARE(deleted.size(), 1);
}

void TestGridForms::batteryTranslationsRoundTrip()
{
    Table problems(4);
    problems.setCell(1, 0, u"Име"_s);
    TBattForm batt(&problems);
    TranslationRegistry registry;
    batt.registerTranslations(registry.list(u"BattForm"_s));
    // The escaped \\n in the C++ literal leaves a backslash-n in the file text. The test expects
    // key 2 to split on it into the header cells, so cell (1,0) becomes Name, while key 1 sets the
    // title and key 20 sets N2's text.
    const LanguageFile english = LanguageFile::parse(
        "LANGID=2057\n[BattForm]\n1=Low battery\n2=No.\\nName\\nPhone\\nDate\n20=Delete\n");
    registry.apply(&english);
    QCOMPARE(batt.windowTitle(), u"Low battery"_s);
    QCOMPARE(batt.N2()->text(), u"Delete"_s);
    QCOMPARE(problems.cell(1, 0), u"Name"_s);
    // Applying no language file restores the built-in Bulgarian texts, the header cell included.
    registry.apply(nullptr);
    QCOMPARE(batt.windowTitle(), u"Ниско ниво на батерия"_s);
    QCOMPARE(batt.N2()->text(), u"Изтриване"_s);
    QCOMPARE(problems.cell(1, 0), u"Име"_s);
}

QTEST_MAIN(TestGridForms)
#include "tst_gridforms.moc"
