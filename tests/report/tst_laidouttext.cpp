/*
 * Checks LaidOutText against QPainter::drawText pixel for pixel. Each data row renders the same
 * text, font, box and flags into two copies of a white image. One copy gets drawText at two
 * places, the other gets a LaidOutText built once and drawn at the same two places. The images
 * must be equal, and drawText must have drawn something. Cases cover alignments, word wrap,
 * clipping, right-to-left text and explicit line breaks.
 */
#include "report/LaidOutText.h"
#include "report/ReportFonts.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

// A text laid out once must draw exactly what drawText draws in the same rectangle, wherever
// that rectangle is, including the texts it leaves to drawText (clipped, right to left, broken).
class TestLaidOutText : public QObject
{
    Q_OBJECT

private slots:
    // Every row draws with ReportFonts::font, so the run stops here when no font family is found.
    void initTestCase() { QVERIFY(!ReportFonts::family().isEmpty()); }
    void drawsWhatDrawTextDraws_data();
    void drawsWhatDrawTextDraws();
};

void TestLaidOutText::drawsWhatDrawTextDraws_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<int>("flags");

    // Left, bottom aligned and word-wrapped, shared by the cases whose text breaks into lines.
    const int wrapped = Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap;
    QTest::newRow("left, centred upright")
        << u"Дневник на аварийното осветление"_s << 9.0 << true << QSizeF(500, 14)
        << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("right") << u"01.01.2026 00:00 – 31.03.2026 23:59"_s << 9.0 << true
                           << QSizeF(500, 14) << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("centred") << u"Сграда Център"_s << 9.0 << false << QSizeF(301.5, 14)
                             << int(Qt::AlignHCenter | Qt::AlignVCenter);
    QTest::newRow("top") << u"Неизправности и събития (продължение)"_s << 12.0 << true
                         << QSizeF(500, 22) << int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("wrapped to the bottom")
        << u"Последен резултат"_s << 9.0 << true << QSizeF(90.5, 40) << wrapped;
    QTest::newRow("three lines") << u"Low battery events"_s << 9.0 << true << QSizeF(70, 60)
                                 << wrapped;
    // Boxes narrower or shorter than the text, so both paths must clip in the same way.
    QTest::newRow("too wide, clipped") << u"Неизправности и събития"_s << 9.0 << false
                                       << QSizeF(40, 14) << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("too tall, clipped")
        << u"Последен резултат"_s << 9.0 << true << QSizeF(50.5, 14) << wrapped;
    QTest::newRow("right to left, wrapped to the right")
        << u"בניין מרכזי צפון"_s << 9.0 << false << QSizeF(60, 60)
        << int(Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap);
    QTest::newRow("line break") << u"Ред\nдруг ред"_s << 9.0 << false << QSizeF(200, 30)
                                << int(Qt::AlignLeft | Qt::AlignTop);
}

void TestLaidOutText::drawsWhatDrawTextDraws()
{
    QFETCH(QString, text);
    QFETCH(qreal, size);
    QFETCH(bool, bold);
    QFETCH(QSizeF, box);
    QFETCH(int, flags);
    const QFont font = ReportFonts::font(size, bold);
    // Two places, one a fraction of a unit off the grid, as rows are.
    const QList<QPointF> places{QPointF(10, 10), QPointF(20.5, 60.25)};

    // Both images are copies of one white image, so any pixel that differs comes from the drawing.
    QImage blank(600, 120, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    QImage byDrawText = blank;
    QImage laidOut = blank;
    {
        QPainter painter(&byDrawText);
        painter.setFont(font);
        for (const QPointF &place : places)
            painter.drawText(QRectF(place, box), flags, text);
    }
    {
        QPainter painter(&laidOut);
        // Laid out once, outside the loop, then drawn at each place; the pixels must not depend on
        // where it is drawn.
        const LaidOutText once(painter, text, font, box, flags);
        for (const QPointF &place : places)
            once.draw(painter, place);
    }
    // Guards against a pass in which neither path drew anything.
    QVERIFY(byDrawText != blank);
    QCOMPARE(laidOut, byDrawText);
}

// QTEST_MAIN creates the QGuiApplication that fonts and text painting require.
QTEST_MAIN(TestLaidOutText)
#include "tst_laidouttext.moc"
