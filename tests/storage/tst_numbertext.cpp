/*
 * Checks NumberText in both directions for a given locale. toStored must turn a cell's text into
 * the stored form only when the whole text reads as a number with that locale's separators, and
 * otherwise return it unchanged. fromStored must show a stored decimal point with the locale's own
 * separator.
 */
#include "storage/NumberText.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What reads as a plain number when a cell is saved, and how a stored number is shown again.
class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void toStored_data();
    void toStored();
    void fromStored_data();
    void fromStored();
};

void TestNumberText::toStored_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale bulgarian(QLocale::Bulgarian, QLocale::Bulgaria);
    const QLocale c = QLocale::c();
    // Group separators are dropped and the decimal separator becomes a dot: German 1.234.567
    // becomes 1234567, and -12.345,5 becomes -12345.5.
    QTest::newRow("digits only") << german << u"0888123456"_s << u"0888123456"_s;
    QTest::newRow("negative Unix time") << c << u"-86400"_s << u"-86400"_s;
    QTest::newRow("German decimal") << german << u"3,25"_s << u"3.25"_s;
    QTest::newRow("German thousands") << german << u"1.234.567"_s << u"1234567"_s;
    QTest::newRow("German both") << german << u"-12.345,5"_s << u"-12345.5"_s;
    // The Bulgarian group separator here is a no-break space and is dropped; an ordinary blank
    // inside digits, as in the C row below, is no separator and leaves the text as typed.
    QTest::newRow("Bulgarian group separator") << bulgarian << u"1\u00a0234,5"_s << u"1234.5"_s;
    QTest::newRow("C thousands") << c << u"12,345.75"_s << u"12345.75"_s;
    // Dates, date-times, times and exponent notation fall outside the number pattern and stay
    // exactly as typed in either locale.
    QTest::newRow("German date") << german << u"13.12.2026"_s << u"13.12.2026"_s;
    QTest::newRow("C date") << c << u"13.12.2026"_s << u"13.12.2026"_s;
    QTest::newRow("date and time") << german << u"13.12.2026 10:05"_s << u"13.12.2026 10:05"_s;
    QTest::newRow("time") << c << u"10:05"_s << u"10:05"_s;
    QTest::newRow("exponent") << c << u"1e5"_s << u"1e5"_s;
    // A repeated decimal separator, a group shorter than three digits, a group after the decimal
    // separator, a leading separator, a plus sign and a lone minus each make the text not a
    // number, so it stays unchanged.
    QTest::newRow("two decimal separators") << german << u"1,2,3"_s << u"1,2,3"_s;
    QTest::newRow("short group") << c << u"1,23"_s << u"1,23"_s;
    QTest::newRow("group after decimal") << c << u"1.234,567"_s << u"1.234,567"_s;
    QTest::newRow("leading group") << german << u".123"_s << u".123"_s;
    QTest::newRow("plus sign") << german << u"+5,5"_s << u"+5,5"_s;
    QTest::newRow("minus alone") << german << u"-"_s << u"-"_s;
    QTest::newRow("blank inside") << c << u"12 345"_s << u"12 345"_s;
    QTest::newRow("name") << german << u"Иван"_s << u"Иван"_s;
}

void TestNumberText::toStored()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(NumberText(locale).toStored(text), stored);
}

void TestNumberText::fromStored_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    const QLocale german(QLocale::German, QLocale::Germany);
    // Only the stored dot is swapped: in 1,234.5 the comma stays and the dot becomes the German
    // comma, giving 1,234,5. Plain digits get no grouping.
    QTest::newRow("decimal in German") << german << u"1234.5"_s << u"1234,5"_s;
    QTest::newRow("decimal in C") << QLocale::c() << u"1234.5"_s << u"1234.5"_s;
    QTest::newRow("digits") << german << u"1700000000"_s << u"1700000000"_s;
    QTest::newRow("date stays") << german << u"13.12.2026"_s << u"13.12.2026"_s;
    QTest::newRow("comma groups kept") << german << u"1,234.5"_s << u"1,234,5"_s;
    // Text that is not a stored number comes back unchanged.
    QTest::newRow("text") << german << u"v1.2"_s << u"v1.2"_s;
}

void TestNumberText::fromStored()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    QCOMPARE(NumberText(locale).fromStored(stored), loaded);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
