#include "i18n/MessageCatalogue.h"

#include <QSignalSpy>
#include <QTest>

class TestMessageCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void builtInText_data();
    void builtInText();
    void unknownNameIsEmpty_data();
    void unknownNameIsEmpty();
    void replaceBySectionAndId();
    void replaceUnknownPlaceChangesNothing_data();
    void replaceUnknownPlaceChangesNothing();
    void restoreBuiltIn();
};

void TestMessageCatalogue::builtInText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("trailing blank") << u"lblstrTimeToTest"_qs << u"Време до тест : "_qs;
    QTest::newRow("leading blank") << u"lblstrNotFound"_qs << u" не е намерен! Изберете порт!"_qs;
    QTest::newRow("test progress") << u"lblstrTest"_qs << u"Тест : "_qs;
    QTest::newRow("four dots") << u"lblstrTestGo"_qs << u"Тест...."_qs;
    QTest::newRow("capital S") << u"lblStrYes"_qs << u"да"_qs;
    QTest::newRow("misspelt name") << u"lblstrDissconnect"_qs << u"Прекъсване"_qs;
    QTest::newRow("port") << u"lblstrPort"_qs << u"Порт COM"_qs;
    QTest::newRow("no trailing blank")
        << u"lblstrComTroubleNo"_qs << u"Статус комуникация - няма проблеми"_qs;
    QTest::newRow("client window") << u"lblPortNotOpen"_qs << u"Няма връзка с модема!"_qs;
    QTest::newRow("client name") << u"lblNameFail"_qs << u"Името не може да бъде празно!"_qs;
    QTest::newRow("registration") << u"lblRegFail"_qs << u"Неуспешна регистрация!"_qs;
}

void TestMessageCatalogue::builtInText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const MessageCatalogue catalogue;
    QCOMPARE(catalogue.text(name), text);
}

void TestMessageCatalogue::unknownNameIsEmpty_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("other letter case") << u"lblstryes"_qs;
    QTest::newRow("control, not holder") << u"lblComTrouble"_qs;
    QTest::newRow("id gap 37") << u"37"_qs;
}

void TestMessageCatalogue::unknownNameIsEmpty()
{
    QFETCH(QString, name);
    const MessageCatalogue catalogue;
    QVERIFY(catalogue.text(name).isEmpty());
}

void TestMessageCatalogue::replaceBySectionAndId()
{
    MessageCatalogue catalogue;
    QSignalSpy changed(&catalogue, &MessageCatalogue::textsChanged);

    // ID 29 exists in both sections; each names a different holder.
    QVERIFY(catalogue.setText(u"adminform", 29, u"Phone"_qs));
    QCOMPARE(catalogue.text(u"lblstrPhone1"), u"Phone"_qs);
    QCOMPARE(catalogue.text(u"lblNameFail"), u"Името не може да бъде празно!"_qs);
    QCOMPARE(changed.count(), 1);

    QVERIFY(catalogue.setText(u"ClientsForm", 29, u"Name cannot be empty!"_qs));
    QCOMPARE(catalogue.text(u"lblNameFail"), u"Name cannot be empty!"_qs);
    QCOMPARE(catalogue.text(u"lblstrPhone1"), u"Phone"_qs);
    QCOMPARE(changed.count(), 2);

    // Setting the same text again is no change.
    QVERIFY(catalogue.setText(u"ClientsForm", 29, u"Name cannot be empty!"_qs));
    QCOMPARE(changed.count(), 2);
}

void TestMessageCatalogue::replaceUnknownPlaceChangesNothing_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("id");
    QTest::newRow("gap in holder ids") << u"AdminForm"_qs << 37;
    QTest::newRow("window property, not holder") << u"AdminForm"_qs << 14;
    QTest::newRow("other window") << u"FormGSM"_qs << 29;
    QTest::newRow("client id past holders") << u"ClientsForm"_qs << 33;
}

void TestMessageCatalogue::replaceUnknownPlaceChangesNothing()
{
    QFETCH(QString, section);
    QFETCH(int, id);
    MessageCatalogue catalogue;
    QSignalSpy changed(&catalogue, &MessageCatalogue::textsChanged);
    QVERIFY(!catalogue.setText(section, id, u"X"_qs));
    QCOMPARE(changed.count(), 0);
    for (const MessageCatalogue::Holder &h : catalogue.holders())
        QCOMPARE(h.text, h.builtIn);
}

void TestMessageCatalogue::restoreBuiltIn()
{
    MessageCatalogue catalogue;
    QVERIFY(catalogue.setText(u"AdminForm", 23, u"Time to test: "_qs));
    QVERIFY(catalogue.setText(u"ClientsForm", 32, u"No connection to the modem!"_qs));
    QSignalSpy changed(&catalogue, &MessageCatalogue::textsChanged);

    catalogue.restoreBuiltIn();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(catalogue.text(u"lblstrTimeToTest"), u"Време до тест : "_qs);
    QCOMPARE(catalogue.text(u"lblPortNotOpen"), u"Няма връзка с модема!"_qs);

    catalogue.restoreBuiltIn();
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "tst_messagecatalogue.moc"
