#include "support/FakeMonotonicClock.h"
#include "ui/TestProgressDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

using namespace Qt::StringLiterals;

// The periodic test's progress window: up until the test ends, whatever the operator presses.
class TestTestProgress : public QObject
{
    Q_OBJECT

private slots:
    void staysUpUntilTheTestEnds_data();
    void staysUpUntilTheTestEnds();
    void showsElapsedTime();
    void longNameIsElidedAtAFixedCentredWidth();
};

void TestTestProgress::staysUpUntilTheTestEnds_data()
{
    QTest::addColumn<QString>("attempt");
    QTest::newRow("Escape") << u"escape"_s;
    QTest::newRow("close box") << u"close"_s;
}

void TestTestProgress::staysUpUntilTheTestEnds()
{
    QFETCH(QString, attempt);
    QWidget main;
    main.resize(812, 600);
    main.show();
    FakeMonotonicClock clock;
    QPointer dialog = new TestProgressDialog(u"Тест...."_s, clock, &main);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(QApplication::activeModalWidget(), dialog.data());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));

    if (attempt == u"escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QVERIFY(!dialog->close());
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), dialog.data());

    dialog->finish();
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestTestProgress::showsElapsedTime()
{
    QWidget main;
    FakeMonotonicClock clock;
    TestProgressDialog dialog(u"Тест...."_s, clock, &main);
    dialog.show();
    QCOMPARE(dialog.elapsedLabel()->text(), u"0:00:00"_s);
    // Hours do not wrap at a day: thousands of silent devices take that long.
    clock.now += (26 * 3600 + 5 * 60 + 7) * 1000;
    // Shown at the window's next one-second refresh, however late a loaded machine runs it.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.elapsedLabel()->text(), u"26:05:07"_s, 30000);
    dialog.finish();
}

void TestTestProgress::longNameIsElidedAtAFixedCentredWidth()
{
    QWidget main;
    main.setGeometry(100, 50, 812, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    FakeMonotonicClock clock;
    TestProgressDialog dialog(u"Тест...."_s, clock, &main);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect before = dialog.geometry();

    const QString info = u"Тест : "_s + QString(300, u'Ш');
    dialog.setProgress(info, 25);
    QCOMPARE(dialog.infoText(), info);
    QCOMPARE(dialog.bar()->value(), 25);
    QCOMPARE(dialog.geometry(), before);
    QCOMPARE(dialog.width(), TestProgressDialog::kWidth);
    QCOMPARE(dialog.geometry().center().x(), main.geometry().center().x());
    const QString shown = dialog.infoLabel()->text();
    QVERIFY2(shown.startsWith(u"Тест : Ш"_s) && shown.endsWith(u'…') && shown.size() < 100,
             qPrintable(shown));

    // A short name is shown whole.
    dialog.setProgress(u"Тест : Сграда А"_s, 50);
    QCOMPARE(dialog.infoLabel()->text(), u"Тест : Сграда А"_s);
    dialog.finish();
}

QTEST_MAIN(TestTestProgress)
#include "tst_testprogress.moc"
