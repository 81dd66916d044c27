#include "common/CodePage.h"

#include <QTest>

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
};

void TestCodePage::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Modem RESET") << QStringLiteral("Modem RESET");
    QTest::newRow("cyrillic") << QByteArray("\xD2\xE5\xF1\xF2") << QStringLiteral("Тест");
    QTest::newRow("yo and numero") << QByteArray("\xA8\xB8\xB9") << QStringLiteral("Ёё№");
    QTest::newRow("quotes and dash") << QByteArray("\x84\x93\x96") << QStringLiteral("„“–");
}

void TestCodePage::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(CodePage::decode(bytes), text);
    QCOMPARE(CodePage::encode(text), bytes);
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
