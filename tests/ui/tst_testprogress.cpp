/*
 * Drives TestProgressDialog under Qt Test with a fake monotonic clock and a counting command
 * object. It checks that the dialog stays modal until finish() is called, and that its elapsed and
 * wait labels follow the clock. It also checks that a long progress text is elided without moving
 * or resizing the window, and that the stop button asks before calling stopTest. Each test builds
 * its own parent widget and clock. Tests that check deletion create the dialog with new and hold
 * it in a QPointer, which is expected to become null some time after finish().
 */
#include "support/FakeMonotonicClock.h"
#include "support/ModalDriver.h"

#include "console/WindowCommands.h"
#include "i18n/MessageCatalogue.h"
#include "supervision/TestProgress.h"
#include "ui/TestProgressDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The window's one command, counted.
struct StopCounter : TestWindowCommands
{
    // Counts calls only, so a test reads the number of stop requests from stops afterwards.
    void stopTest() override { ++stops; }
    int stops = 0;
};

} // namespace

// The periodic test's progress window: up until the test ends, whatever the operator presses.
class TestTestProgress : public QObject
{
    Q_OBJECT

private slots:
    void staysUpUntilTheTestEnds_data();
    void staysUpUntilTheTestEnds();
    void showsElapsedTime();
    void longNameIsElidedAtAFixedCentredWidth();
    void showsWhereTheTestStands();
    void stopAsksFirst_data();
    void stopAsksFirst();

private:
    MessageCatalogue m_messages;
    StopCounter m_commands;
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
    // Heap-allocated and watched through a QPointer, because the dialog is expected to delete
    // itself after finish(); the QPointer then reads as null instead of dangling.
    QPointer dialog = new TestProgressDialog(u"Тест...."_s, clock, m_messages, m_commands, &main);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(QApplication::activeModalWidget(), dialog.data());
    // No close button in the title bar; the row below also tries close() directly to show that the
    // refusal does not depend on the button alone.
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));

    // Each data row tries one way out: Escape must be ignored, and close() must return false. In
    // both cases the dialog stays visible and remains the active modal widget.
    if (attempt == u"escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QVERIFY(!dialog->close());
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), dialog.data());

    // finish() is the one way out: it hides the dialog at once, while deletion comes afterwards,
    // which is why it is polled with QTRY_VERIFY and the modal stack is checked last.
    dialog->finish();
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestTestProgress::showsElapsedTime()
{
    QWidget main;
    FakeMonotonicClock clock;
    TestProgressDialog dialog(u"Тест...."_s, clock, m_messages, m_commands, &main);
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
    TestProgressDialog dialog(u"Тест...."_s, clock, m_messages, m_commands, &main);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Geometry taken before the long text arrives, so the check below proves that setProgress
    // neither resizes nor moves the window.
    const QRect before = dialog.geometry();

    // 300 characters are far wider than kWidth. infoText() must keep the full string, while the
    // label shows an elided form that ends in an ellipsis and is under 100 characters.
    const QString info = u"Тест : "_s + QString(300, u'Ш');
    dialog.setProgress(info, 25);
    QCOMPARE(dialog.infoText(), info);
    QCOMPARE(dialog.bar()->value(), 25);
    QCOMPARE(dialog.geometry(), before);
    QCOMPARE(dialog.width(), TestProgressDialog::kWidth);
    // Centred horizontally over the main window, whose geometry was set explicitly above so the
    // centre is known.
    QCOMPARE(dialog.geometry().center().x(), main.geometry().center().x());
    const QString shown = dialog.infoLabel()->text();
    QVERIFY2(shown.startsWith(u"Тест : Ш"_s) && shown.endsWith(u'…') && shown.size() < 100,
             qPrintable(shown));

    // A short name is shown whole.
    dialog.setProgress(u"Тест : Сграда А"_s, 50);
    QCOMPARE(dialog.infoLabel()->text(), u"Тест : Сграда А"_s);
    dialog.finish();
}

void TestTestProgress::showsWhereTheTestStands()
{
    QWidget main;
    FakeMonotonicClock clock;
    TestProgressDialog dialog(u"Тест...."_s, clock, m_messages, m_commands, &main);
    dialog.show();
    // Height recorded so the later step without a wait can be shown not to shrink the window.
    const int height = dialog.height();

    dialog.setProgress(u"Тест : Офис 2"_s, 12);
    // Going by the expected labels, 65000 is the wait in ms (65 s). The second kind count shows
    // failures minus the no-answer count: here 1 − 0 = 1, and in the later step 1 − 1 = 0.
    dialog.setStep({3, 25, u"Офис 2"_s, u"0888000003"_s, 1, 1, 65000});
    QCOMPARE(dialog.positionLabel()->text(), u"3 / 25   0888000003"_s);
    QCOMPARE(dialog.countsLabel()->text(), u"Успешни: 1   Неуспешни: 1"_s);
    QCOMPARE(dialog.kindsLabel()->text(), u"С повреда: 1   Без отговор: 0"_s);
    QCOMPARE(dialog.waitLabel()->text(), u"Чакане на отговор: 65 с"_s);
    // The seconds left count down with the window's refresh; the last one shows as 1.
    clock.now += 63500;
    QTRY_COMPARE_WITH_TIMEOUT(dialog.waitLabel()->text(), u"Чакане на отговор: 2 с"_s, 30000);
    clock.now += 1000;
    QTRY_COMPARE_WITH_TIMEOUT(dialog.waitLabel()->text(), u"Чакане на отговор: 1 с"_s, 30000);
    clock.now += 5000;
    QTRY_COMPARE_WITH_TIMEOUT(dialog.waitLabel()->text(), u"Чакане на отговор: 0 с"_s, 30000);

    // The answer counted: no wait is shown until the next call.
    dialog.setStep({3, 25, u"Офис 2"_s, u"0888000003"_s, 2, 1, 0, 1});
    QCOMPARE(dialog.countsLabel()->text(), u"Успешни: 2   Неуспешни: 1"_s);
    QCOMPARE(dialog.kindsLabel()->text(), u"С повреда: 0   Без отговор: 1"_s);
    QCOMPARE(dialog.waitLabel()->text().trimmed(), QString());
    QCOMPARE(dialog.height(), height);
    dialog.finish();
}

void TestTestProgress::stopAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("stops");
    // Only the Yes button, or Alt with its mnemonic letter, stops the test. Enter picks the
    // default No, and the bare letter does nothing.
    QTest::newRow("Yes") << u"ConfirmYes"_s << 1;
    QTest::newRow("No") << u"ConfirmNo"_s << 0;
    QTest::newRow("Enter takes the default, No") << u"enter"_s << 0;
    QTest::newRow("Д alone") << u"д"_s << 0;
    QTest::newRow("Alt+Д") << u"Alt+д"_s << 1;
}

void TestTestProgress::stopAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(int, stops);
    QWidget main;
    main.show();
    FakeMonotonicClock clock;
    StopCounter commands;
    // A local counter instead of m_commands, so each data row counts stops from zero.
    QPointer dialog = new TestProgressDialog(u"Тест...."_s, clock, m_messages, commands, &main);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->stopButton()->text(), u"&Прекъсни"_s);

    QString question;
    ModalDriver driver;
    // The callback gets the modal that the stop button opens. It records the question for the
    // checks after the box has gone, then answers it the way the row asks.
    driver.then([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        question = box->text();
        if (answer == u"enter")
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer.endsWith(u"д"_s))
            ModalDriver::typeLater(box, answer);
        else
            ModalDriver::clickLater(box->findChild<QPushButton *>(answer));
    });
    dialog->stopButton()->click();
    QTRY_VERIFY(driver.finished());
    // Once the question box is gone, the progress dialog must be the active modal again.
    QTRY_COMPARE(QApplication::activeModalWidget(), dialog.data());
    QVERIFY(question.startsWith(u"Прекъсване на теста?"_s));
    // One stop only for the Yes and Alt+Д rows; every other answer leaves the test running.
    QCOMPARE(commands.stops, stops);
    // The window itself goes only when the test has ended.
    QVERIFY(dialog->isVisible());
    dialog->finish();
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TestTestProgress)
#include "tst_testprogress.moc"
