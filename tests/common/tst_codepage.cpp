/*
 * Checks CodePage in two ways: round trips of known byte sequences in both directions, and a
 * comparison with Qt's own windows-1251 decoder over all 256 byte values. A change to its decoding
 * table therefore shows up as a mismatch.
 */
#include "common/CodePage.h"

#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void everyByteReadsAsTheConverterReadsIt();
};

void TestCodePage::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Modem RESET") << u"Modem RESET"_s;
    QTest::newRow("cyrillic") << QByteArray("\xD2\xE5\xF1\xF2") << u"Тест"_s;
    QTest::newRow("yo and numero") << QByteArray("\xA8\xB8\xB9") << u"Ёё№"_s;
    QTest::newRow("quotes and dash") << QByteArray("\x84\x93\x96") << u"„“–"_s;
}

void TestCodePage::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(CodePage::decode(bytes), text);
    // Each row is checked both ways, so a character that encodes to a different byte than it was
    // decoded from fails here.
    QCOMPARE(CodePage::encode(text), bytes);
}

// Decoding is table-driven; the table must agree with the converter on every byte, alone and
// mixed with others (0x98 has no character in the code page).
void TestCodePage::everyByteReadsAsTheConverterReadsIt()
{
    QByteArray all;
    for (int byte = 0; byte <= 0xFF; ++byte)
        all.append(static_cast<char>(byte));
    QStringDecoder converter("windows-1251");
    QVERIFY(converter.isValid());
    // Bytes below 0x80 are checked only within the whole buffer; the loop below re-checks 0x80 to
    // 0xFF one at a time.
    QCOMPARE(CodePage::decode(all), converter.decode(all));
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const QByteArray one(1, static_cast<char>(byte));
        QCOMPARE(CodePage::decode(one), converter.decode(one));
    }
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
