/*
 * Checks MessageCatalogue, which keeps named text holders, each with a built-in text. text(name)
 * looks up a holder by its exact name, and setText(section, id, text) replaces the text of the
 * holder registered under that window section and ID. restoreBuiltIn puts every built-in text
 * back. A spy on textsChanged shows that only real changes emit it.
 */
#include "i18n/MessageCatalogue.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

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
    // The rows pin blanks at either end and the exact spelling and letter case of each name, which
    // text() must match as they stand.
    QTest::newRow("trailing blank") << u"lblstrTimeToTest"_s << u"Време до тест : "_s;
    QTest::newRow("leading blank") << u"lblstrNotFound"_s << u" не е намерен! Изберете порт!"_s;
    QTest::newRow("test progress") << u"lblstrTest"_s << u"Тест : "_s;
    QTest::newRow("four dots") << u"lblstrTestGo"_s << u"Тест...."_s;
    QTest::newRow("capital S") << u"lblStrYes"_s << u"да"_s;
    QTest::newRow("misspelt name") << u"lblstrDissconnect"_s << u"Прекъсв&ане"_s;
    QTest::newRow("port") << u"lblstrPort"_s << u"Порт COM"_s;
    QTest::newRow("no trailing blank")
        << u"lblstrComTroubleNo"_s << u"Статус комуникация - няма проблеми"_s;
    QTest::newRow("client window") << u"lblPortNotOpen"_s << u"Няма връзка с модема!"_s;
    QTest::newRow("client name") << u"lblNameFail"_s << u"Името не може да бъде празно!"_s;
    QTest::newRow("registration") << u"lblRegFail"_s << u"Неуспешна регистрация!"_s;
}

void TestMessageCatalogue::builtInText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // A fresh catalogue holds only built-in texts.
    const MessageCatalogue catalogue;
    QCOMPARE(catalogue.text(name), text);
}

void TestMessageCatalogue::unknownNameIsEmpty_data()
{
    QTest::addColumn<QString>("name");
    // Every row gives an empty string. The lookup is case-sensitive ("lblstryes" misses
    // "lblStrYes"), a control name is not a holder name, and a bare ID is no name.
    QTest::newRow("empty") << QString();
    QTest::newRow("other letter case") << u"lblstryes"_s;
    QTest::newRow("control, not holder") << u"lblComTrouble"_s;
    QTest::newRow("id gap 37") << u"37"_s;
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
    QVERIFY(catalogue.setText(u"adminform", 29, u"Phone"_s));
    QCOMPARE(catalogue.text(u"lblstrPhone1"), u"Phone"_s);
    QCOMPARE(catalogue.text(u"lblNameFail"), u"Името не може да бъде празно!"_s);
    QCOMPARE(changed.count(), 1);

    QVERIFY(catalogue.setText(u"ClientsForm", 29, u"Name cannot be empty!"_s));
    QCOMPARE(catalogue.text(u"lblNameFail"), u"Name cannot be empty!"_s);
    QCOMPARE(catalogue.text(u"lblstrPhone1"), u"Phone"_s);
    QCOMPARE(changed.count(), 2);

    // Setting the same text again is no change.
    QVERIFY(catalogue.setText(u"ClientsForm", 29, u"Name cannot be empty!"_s));
    QCOMPARE(changed.count(), 2);
}

void TestMessageCatalogue::replaceUnknownPlaceChangesNothing_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("id");
    // Each row names a place with no holder. 37 is a gap between AdminForm's holder IDs and 14
    // belongs to a window property. 29 is a holder only in other sections, and 33 lies past
    // ClientsForm's holders, of which 32 is one.
    QTest::newRow("gap in holder ids") << u"AdminForm"_s << 37;
    QTest::newRow("window property, not holder") << u"AdminForm"_s << 14;
    QTest::newRow("other window") << u"FormGSM"_s << 29;
    QTest::newRow("client id past holders") << u"ClientsForm"_s << 33;
}

void TestMessageCatalogue::replaceUnknownPlaceChangesNothing()
{
    QFETCH(QString, section);
    QFETCH(int, id);
    MessageCatalogue catalogue;
    QSignalSpy changed(&catalogue, &MessageCatalogue::textsChanged);
    // setText returns false and emits nothing. The loop confirms that no holder's text moved off
    // its built-in value.
    QVERIFY(!catalogue.setText(section, id, u"X"_s));
    QCOMPARE(changed.count(), 0);
    for (const MessageCatalogue::Holder &h : catalogue.holders())
        QCOMPARE(h.text, h.builtIn);
}

void TestMessageCatalogue::restoreBuiltIn()
{
    MessageCatalogue catalogue;
    QVERIFY(catalogue.setText(u"AdminForm", 23, u"Time to test: "_s));
    QVERIFY(catalogue.setText(u"ClientsForm", 32, u"No connection to the modem!"_s));
    // The spy starts after the two changes, so it counts only what restoreBuiltIn emits.
    QSignalSpy changed(&catalogue, &MessageCatalogue::textsChanged);

    catalogue.restoreBuiltIn();
    // Two changed holders in different sections still give a single textsChanged.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(catalogue.text(u"lblstrTimeToTest"), u"Време до тест : "_s);
    QCOMPARE(catalogue.text(u"lblPortNotOpen"), u"Няма връзка с модема!"_s);

    // Every text is already built-in, so a second restore emits nothing.
    catalogue.restoreBuiltIn();
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "tst_messagecatalogue.moc"
