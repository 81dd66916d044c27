/*
 * Tests the information dialog, which shows the modem and GSM version lines held in a ModemState.
 * The labels follow the state immediately, even while hidden, and show their text literally. The
 * translation tests register the dialog's texts, apply an English file and then none. They check
 * that the version labels keep the reported values and only swap their prefix.
 */
#include "i18n/LanguageFile.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"
#include "modem/ModemState.h"
#include "ui/TInfoForm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestInfoForm : public QObject
{
    Q_OBJECT

private slots:
    void showsReportedVersionsAndClosesWithOk();
    void translationsRoundTrip();
    void switchKeepsReportedVersions();
};

void TestInfoForm::showsReportedVersionsAndClosesWithOk()
{
    ModemState state;
    TInfoForm info(state);
    // Before anything is reported, the labels hold just the built-in prefixes.
    QCOMPARE(info.lblModemVersion()->text(), u"Модем:"_s);
    QCOMPARE(info.lblGSMVersion()->text(), u"GSM:"_s);

    // Updated while hidden, and shown as plain text.
    state.setModemVersion(u"Модем:<b>v2.1</b>"_s);
    state.setGsmVersion(u"GSM:SIM800 R14"_s);
    QCOMPARE(info.lblModemVersion()->text(), u"Модем:<b>v2.1</b>"_s);
    // Plain-text format means the <b> markup is shown as characters rather than rendered.
    QCOMPARE(info.lblModemVersion()->textFormat(), Qt::PlainText);
    QCOMPARE(info.lblGSMVersion()->text(), u"GSM:SIM800 R14"_s);

    info.show();
    QCOMPARE(info.size(), QSize(452, 272));
    auto *buttons = info.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->buttons().size(), 1);
    // The single Ok button accepts the dialog and hides it.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(info.result(), int(QDialog::Accepted));
    QVERIFY(!info.isVisible());
}

void TestInfoForm::translationsRoundTrip()
{
    ModemState state;
    TInfoForm info(state);
    TranslationRegistry registry;
    info.registerTranslations(registry.list(u"InfoForm"_s));
    QCOMPARE(TranslatableProperties::differences(registry, {u"InfoForm"_s}), QStringList());

    const LanguageFile english = LanguageFile::parse("LANGID=2057\n[InfoForm]\n1=Information\n"
                                                     "5=Modem:\n6=GSM:\n");
    registry.apply(&english);
    QCOMPARE(info.windowTitle(), u"Information"_s);
    QCOMPARE(info.lblModemVersion()->text(), u"Modem:"_s);
    registry.apply(nullptr);
    QCOMPARE(info.windowTitle(), u"Информация"_s);
    QCOMPARE(info.lblModemVersion()->text(), u"Модем:"_s);
    // RzLabel1 is expected to keep its text under both languages.
    QCOMPARE(info.RzLabel1()->text(), u"Varnel"_s);
}

void TestInfoForm::switchKeepsReportedVersions()
{
    // The controller reports its versions once per connect, so a switch must not drop them.
    ModemState state;
    TInfoForm info(state);
    TranslationRegistry registry;
    info.registerTranslations(registry.list(u"InfoForm"_s));
    state.setModemVersion(u"Модем:SIM-CTRL 1.0"_s);
    state.setGsmVersion(u"GSM:SIM800 R14.18"_s);
    const LanguageFile english = LanguageFile::parse("LANGID=2057\n[InfoForm]\n5=Modem:\n6=GSM:\n");
    // Under the prefix of the language in force.
    registry.apply(&english);
    // The reported value after the colon is kept; only the prefix is swapped for the English one.
    QCOMPARE(info.lblModemVersion()->text(), u"Modem:SIM-CTRL 1.0"_s);
    QCOMPARE(info.lblGSMVersion()->text(), u"GSM:SIM800 R14.18"_s);
    state.setModemVersion(u"Модем:SIM-CTRL 1.1"_s);
    // A later report still arrives with the Bulgarian prefix, yet it is shown under the English
    // one.
    QCOMPARE(info.lblModemVersion()->text(), u"Modem:SIM-CTRL 1.1"_s);
    registry.apply(nullptr);
    QCOMPARE(info.lblModemVersion()->text(), u"Модем:SIM-CTRL 1.1"_s);
    QCOMPARE(info.lblGSMVersion()->text(), u"GSM:SIM800 R14.18"_s);
}

QTEST_MAIN(TestInfoForm)
#include "tst_infoform.moc"
