/*
 * Checks TAlertsForm through RecordingCommands, which hands the form a fixed set of alert settings
 * and logs each save or test request with its settings and optional password. Opening the window
 * fills the page from alertSettings(). OK saves the page and closes it, Test sends the page
 * without saving, and Cancel closes it with no call. A password goes out only when something was
 * typed. The test answer and the security choices are checked for plain-text display and
 * translation, and one test saves a picture of the page beside the build directory.
 */
#include "console/WindowCommands.h"
#include "i18n/LanguageFile.h"
#include "i18n/TranslationRegistry.h"
#include "ui/TAlertsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the console would be asked, in order.
class RecordingCommands final : public AlertWindowCommands
{
public:
    // Returned by alertSettings() each time the window opens; it holds default values unless a
    // test sets it.
    AlertSettings inForce;
    // One entry per call, save or test, so tests can check the order and that nothing else was
    // called.
    QStringList calls;
    QList<AlertSettings> saved;
    QList<AlertSettings> tried;
    // Save and test both append here in call order; an empty optional means no password was typed.
    QList<std::optional<QString>> passwords;

    AlertSettings alertSettings() const override { return inForce; }
    void saveAlertSettings(const AlertSettings &settings,
                           const std::optional<QString> &password) override
    {
        calls << u"save"_s;
        saved << settings;
        passwords << password;
    }
    void sendTestAlert(const AlertSettings &settings,
                       const std::optional<QString> &password) override
    {
        calls << u"test"_s;
        tried << settings;
        passwords << password;
    }
};

// Every field is filled, so a round trip through the page can be compared field by field.
AlertSettings someSettings()
{
    AlertSettings s;
    s.enabled = true;
    s.host = u"mail.example.org"_s;
    s.port = 465;
    s.security = AlertSettings::Security::Tls;
    s.caFile = u"/etc/ssl/relay.pem"_s;
    s.user = u"alerts"_s;
    s.from = u"varnel@example.org"_s;
    s.to = u"maint@example.org, duty@example.org"_s;
    s.linkLostMinutes = 15;
    s.digest = true;
    s.digestHour = 7;
    return s;
}

} // namespace

class TestAlertsForm : public QObject
{
    Q_OBJECT

private slots:
    void showsAndSavesTheValues();
    void passwordOnlyWhenTyped_data();
    void passwordOnlyWhenTyped();
    void testSendsThePageAndShowsTheAnswerAsPlainText();
    void securityChoicesSpeakTheLanguage();
};

void TestAlertsForm::showsAndSavesTheValues()
{
    RecordingCommands commands;
    commands.inForce = someSettings();
    TAlertsForm form(commands);
    form.openWindow();
    QVERIFY(form.isVisible());
    QCOMPARE(form.edHost()->text(), u"mail.example.org"_s);
    QCOMPARE(form.cbSecurity()->currentText(), u"TLS"_s);
    // The page holds every field, so reading it back gives the settings it opened with.
    QCOMPARE(form.values(), someSettings());

    // The saved recipients lose their surrounding blanks, as the expected value below shows.
    form.edTo()->setText(u" duty@example.org "_s);
    form.edPort()->setValue(587);
    // Index 1 is STARTTLS, matching the built-in order checked in securityChoicesSpeakTheLanguage.
    form.cbSecurity()->setCurrentIndex(1);
    QTest::mouseClick(form.findChild<QPushButton *>(u"BtnOK"_s), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(commands.calls, QStringList{u"save"_s});
    AlertSettings expected = someSettings();
    expected.to = u"duty@example.org"_s;
    expected.port = 587;
    expected.security = AlertSettings::Security::StartTls;
    QCOMPARE(commands.saved.first(), expected);
}

void TestAlertsForm::passwordOnlyWhenTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");
    // With the field left empty, no password is sent, so the stored one is kept.
    QTest::newRow("left empty: unchanged") << QString() << false;
    QTest::newRow("typed") << u"n3w pass"_s << true;
}

void TestAlertsForm::passwordOnlyWhenTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    RecordingCommands commands;
    commands.inForce = someSettings();
    TAlertsForm form(commands);
    form.openWindow();
    // The stored password is never shown; the field only takes a new one.
    QCOMPARE(form.edPassword()->text(), QString());
    QCOMPARE(form.edPassword()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(form.edPassword(), typed);
    // Calls the OK handler directly, so exactly one save is expected.
    form.btnOkClick();
    QCOMPARE(commands.passwords.size(), 1);
    QCOMPARE(commands.passwords.first().has_value(), sent);
    if (sent)
        QCOMPARE(*commands.passwords.first(), typed);
    // Opened again, the field is empty whatever was typed before.
    form.openWindow();
    QCOMPARE(form.edPassword()->text(), QString());
}

void TestAlertsForm::testSendsThePageAndShowsTheAnswerAsPlainText()
{
    RecordingCommands commands;
    // inForce is left at its defaults, so the page opens with default values before the host is
    // typed.
    TAlertsForm form(commands);
    form.openWindow();
    form.edHost()->setText(u"relay.example.org"_s);
    QTest::keyClicks(form.edPassword(), u"secret"_s);
    QTest::mouseClick(form.btnTest(), Qt::LeftButton);
    // The test goes with what the page shows, and nothing is saved: only OK keeps the page.
    QCOMPARE(commands.calls, QStringList{u"test"_s});
    QCOMPARE(commands.tried.first().host, u"relay.example.org"_s);
    QCOMPARE(commands.passwords.first(), std::optional<QString>(u"secret"_s));
    // The test leaves the typed password in the field.
    QCOMPARE(form.edPassword()->text(), u"secret"_s);
    QVERIFY(form.isVisible());
    // Cancel after a test leaves the settings as they were.
    form.findChild<QPushButton *>(u"BtnCancel"_s)->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(commands.calls, QStringList{u"test"_s});

    // The page as the operator sees it after a test, for the README, beside the build's other
    // screenshots.
    commands.inForce = someSettings();
    form.openWindow();
    form.showTestAnswer(u"Пощенският сървър прие съобщението: 250 2.0.0 Ok: queued as 4F2A1C"_s);
    // Resolves to a screenshots directory beside the binary directory; mkpath creates it when it
    // is missing.
    const QString shots =
        QDir(qEnvironmentVariable("VARNEL_BIN_DIR")).absoluteFilePath(u"../screenshots"_s);
    QVERIFY(QDir().mkpath(shots));
    // Resizes the window to its size hint before grabbing, so the picture holds the whole page.
    form.adjustSize();
    QVERIFY(form.grab().save(shots + u"/alerts-page.png"_s));

    // Markup in the server's answer must stay literal text, not be rendered as bold or as a link.
    const QString answer = u"<b>250</b> Ok: queued as <a href=x>x</a>"_s;
    form.showTestAnswer(answer);
    QCOMPARE(form.lblAnswer()->textFormat(), Qt::PlainText);
    QCOMPARE(form.lblAnswer()->text(), answer);
}

void TestAlertsForm::securityChoicesSpeakTheLanguage()
{
    RecordingCommands commands;
    TAlertsForm form(commands);
    TranslationRegistry registry;
    form.registerTranslations(registry.list(u"AlertsForm"_s));
    // Reads the current text of every security choice, in index order.
    const auto items = [&form] {
        QStringList texts;
        for (int item = 0; item < form.cbSecurity()->count(); ++item)
            texts << form.cbSecurity()->itemText(item);
        return texts;
    };
    // Built-in texts, in index order.
    QCOMPARE(items(), (QStringList{u"Без защита"_s, u"STARTTLS"_s, u"TLS"_s}));
    const LanguageFile english =
        LanguageFile::parse("LANGID=2057\n[AlertsForm]\n18=No protection\n19=STARTTLS\n20=TLS\n");
    // Applying the parsed file replaces each choice's text with the matching entry of its
    // AlertsForm section.
    registry.apply(&english);
    QCOMPARE(items(), (QStringList{u"No protection"_s, u"STARTTLS"_s, u"TLS"_s}));
    // Applying no file returns the choices to their built-in texts.
    registry.apply(nullptr);
    QCOMPARE(items().first(), u"Без защита"_s);
}

QTEST_MAIN(TestAlertsForm)
#include "tst_alertsform.moc"
