/*
 * Checks the periodic test's progress dialog in three ways. First, it stays modal and visible
 * through Escape and a close request until finish() is called, and then it hides and is deleted.
 * Second, its elapsed-time label counts up from zero in h:mm:ss form. Third, a long progress text
 * is shortened in the label while the dialog keeps its fixed width and stays centred horizontally
 * over the main window.
 */
#include "app/TestProgressDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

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
    QTest::newRow("Escape") << u"escape"_qs;
    QTest::newRow("close box") << u"close"_qs;
}

void TestTestProgress::staysUpUntilTheTestEnds()
{
    QFETCH(QString, attempt);
    QWidget main;
    main.resize(812, 600);
    main.show();
    // QPointer lets the test see the dialog deleted after finish(); a raw pointer would dangle and
    // could not show that.
    QPointer dialog = new TestProgressDialog(u"Тест...."_qs, &main);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(QApplication::activeModalWidget(), dialog.data());
    // With no close button in the title bar, the operator has no visible way to dismiss the
    // dialog.
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));

    if (attempt == u"escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QVERIFY(!dialog->close());
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), dialog.data());

    dialog->finish();
    QVERIFY(!dialog->isVisible());
    // The pointer may go null only after events are processed, which is why this waits with
    // QTRY_VERIFY instead of checking once.
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestTestProgress::showsElapsedTime()
{
    QWidget main;
    TestProgressDialog dialog(u"Тест...."_qs, &main);
    dialog.show();
    QCOMPARE(dialog.elapsedLabel()->text(), u"0:00:00"_qs);
    // QTRY_COMPARE waits up to its default timeout, so the label must tick over to one second
    // within that time.
    QTRY_COMPARE(dialog.elapsedLabel()->text(), u"0:00:01"_qs);
    dialog.finish();
}

void TestTestProgress::longNameIsElidedAtAFixedCentredWidth()
{
    QWidget main;
    main.setGeometry(100, 50, 812, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TestProgressDialog dialog(u"Тест...."_qs, &main);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The geometry is taken after exposure so that setProgress can be shown neither to resize nor
    // to move the dialog.
    const QRect before = dialog.geometry();

    // 300 wide characters cannot fit in kWidth, which forces the label to shorten the text;
    // infoText() must still return it whole.
    const QString info = u"Тест : "_qs + QString(300, u'Ш');
    dialog.setProgress(info, 25);
    QCOMPARE(dialog.infoText(), info);
    QCOMPARE(dialog.bar()->value(), 25);
    QCOMPARE(dialog.geometry(), before);
    QCOMPARE(dialog.width(), TestProgressDialog::kWidth);
    QCOMPARE(dialog.geometry().center().x(), main.geometry().center().x());
    const QString shown = dialog.infoLabel()->text();
    // The label keeps the start of the 307 characters and ends in an ellipsis, well under 100
    // characters.
    QVERIFY2(shown.startsWith(u"Тест : Ш"_qs) && shown.endsWith(u'…') && shown.size() < 100,
             qPrintable(shown));

    // A short name is shown whole.
    dialog.setProgress(u"Тест : Сграда А"_qs, 50);
    QCOMPARE(dialog.infoLabel()->text(), u"Тест : Сграда А"_qs);
    dialog.finish();
}

QTEST_MAIN(TestTestProgress)
#include "tst_testprogress.moc"
