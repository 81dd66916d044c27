#include "ui/widgets/BlinkingLabel.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestBlinkingLabel : public QObject
{
    Q_OBJECT

private slots:
    void alternatesAndStopsInOwnColour_data();
    void alternatesAndStopsInOwnColour();
};

void TestBlinkingLabel::alternatesAndStopsInOwnColour_data()
{
    // The colours the console blinks in: red for the GSM row and the port pane, a light
    // orange for the battery row.
    QTest::addColumn<QColor>("blink");
    QTest::newRow("red") << QColor(Qt::red);
    QTest::newRow("battery") << QColor(240, 202, 166);
}

void TestBlinkingLabel::alternatesAndStopsInOwnColour()
{
    QFETCH(QColor, blink);
    BlinkingLabel label(u"Статус батерия - проблеми"_s);
    const QColor own(0, 100, 0);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, own);
    label.setPalette(palette);
    label.setBlinkColor(blink);
    auto shown = [&label] { return label.palette().color(QPalette::WindowText); };

    label.setBlinking(true);
    QCOMPARE(shown(), blink);
    QTRY_COMPARE(shown(), own);
    QTRY_COMPARE(shown(), blink);

    // Stopped in the blink phase: back to its own colour, and it stays there.
    label.setBlinking(false);
    QCOMPARE(shown(), own);
    QTest::qWait(BlinkingLabel::kBlinkIntervalMs * 2 + 100);
    QCOMPARE(shown(), own);
    QVERIFY(!label.isBlinking());
}

QTEST_MAIN(TestBlinkingLabel)
#include "tst_blinkinglabel.moc"
