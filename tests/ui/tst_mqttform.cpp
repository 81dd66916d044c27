/*
 * Tests the MQTT settings form by driving its widgets and checking what it hands to a recording
 * implementation of MqttWindowCommands. Each test builds a MessageCatalogue and a
 * RecordingCommands, constructs TMqttForm over both, and calls openWindow to load the settings in
 * force. It then edits fields and clicks OK or Test. RecordingCommands appends one entry per call
 * to three parallel lists, so index i of calls, sent and passwords describe the same request. The
 * last test changes catalogue texts and checks that the form, and the button it was told to name,
 * follow them.
 */
#include "console/WindowCommands.h"
#include "i18n/MessageCatalogue.h"
#include "ui/TMqttForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the console would be asked, in order.
class RecordingCommands final : public MqttWindowCommands
{
public:
    // Returned by mqttSettings(); after openWindow the page shows these values, as
    // showsAndSavesTheValues checks.
    MqttSettings inForce;
    // Returned by saveMqttSettings; false makes the form keep its window open, as
    // refusedValuesKeepThePageOpen checks.
    bool accepts = true;
    QStringList calls;
    QList<MqttSettings> sent;
    // std::nullopt means the form sent no new password; a value is the text typed into the
    // password field.
    QList<std::optional<QString>> passwords;

    MqttSettings mqttSettings() const override { return inForce; }
    bool saveMqttSettings(const MqttSettings &settings,
                          const std::optional<QString> &password) override
    {
        record(u"save"_s, settings, password);
        // The form closes only when this is true.
        return accepts;
    }
    void testMqttConnection(const MqttSettings &settings,
                            const std::optional<QString> &password) override
    {
        record(u"test"_s, settings, password);
    }

private:
    // Appends to all three lists together so they always have the same length.
    void record(const QString &call, const MqttSettings &settings,
                const std::optional<QString> &password)
    {
        calls << call;
        sent << settings;
        passwords << password;
    }
};

// Called again to build expected values, so a comparison against a fresh copy shows which fields
// the form changed.
MqttSettings someSettings()
{
    MqttSettings s;
    s.enabled = true;
    s.host = u"broker.example.org"_s;
    s.port = 8883;
    s.tls = true;
    s.caFile = u"/etc/ssl/broker-ca.pem"_s;
    s.user = u"building-12"_s;
    s.clientId = u"varnel-12"_s;
    s.prefix = u"company/varnel"_s;
    s.site = u"building-12"_s;
    s.homeAssistant = true;
    // Not on the page: kept as they are.
    s.keepAlive = 30;
    s.protocol = MqttSettings::Protocol::V5;
    return s;
}

} // namespace

class TestMqttForm : public QObject
{
    Q_OBJECT

private slots:
    void showsAndSavesTheValues();
    void refusedValuesKeepThePageOpen();
    void passwordOnlyWhenTyped_data();
    void passwordOnlyWhenTyped();
    void testTriesThePageWithoutSaving();
    void textsFollowTheLanguage();
};

void TestMqttForm::showsAndSavesTheValues()
{
    MessageCatalogue messages;
    RecordingCommands commands;
    commands.inForce = someSettings();
    TMqttForm form(commands, messages);
    form.openWindow();
    QVERIFY(form.isVisible());
    QCOMPARE(form.edHost()->text(), u"broker.example.org"_s);
    QCOMPARE(form.edPort()->value(), 8883);
    QVERIFY(form.cbTls()->isChecked());
    QCOMPARE(form.edPrefix()->text(), u"company/varnel"_s);
    QVERIFY(form.cbHomeAssistant()->isChecked());
    // Includes keepAlive and protocol, which have no field on the page, so they must come back
    // unchanged.
    QCOMPARE(form.values(), someSettings());

    form.edHost()->setText(u" 10.0.0.5 "_s);
    form.edPort()->setValue(1883);
    form.cbTls()->setChecked(false);
    form.edSite()->setText(u"building-14"_s);
    form.cbHomeAssistant()->setChecked(false);
    // Clicks the button found by its object name rather than calling btnOkClick, so the button's
    // wiring is tested too.
    QTest::mouseClick(form.findChild<QPushButton *>(u"BtnOK"_s), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(commands.calls, QStringList{u"save"_s});
    MqttSettings expected = someSettings();
    expected.host = u"10.0.0.5"_s;
    expected.port = 1883;
    expected.tls = false;
    expected.site = u"building-14"_s;
    expected.homeAssistant = false;
    // Every field not edited above, keepAlive and protocol included, must match someSettings.
    QCOMPARE(commands.sent.first(), expected);
}

void TestMqttForm::refusedValuesKeepThePageOpen()
{
    MessageCatalogue messages;
    RecordingCommands commands;
    commands.accepts = false;
    TMqttForm form(commands, messages);
    form.openWindow();
    // The refusal comes from accepts being false, not from this value; the test checks the typed
    // text survives it.
    form.edSite()->setText(u"a/b"_s);
    form.btnOkClick();
    QCOMPARE(commands.calls, QStringList{u"save"_s});
    // The console told why; the operator corrects the value where it is.
    QVERIFY(form.isVisible());
    QCOMPARE(form.edSite()->text(), u"a/b"_s);
}

void TestMqttForm::passwordOnlyWhenTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");
    // An empty field must give std::nullopt, so the stored password is kept as it is.
    QTest::newRow("left empty: unchanged") << QString() << false;
    QTest::newRow("typed") << u"n3w pass"_s << true;
}

void TestMqttForm::passwordOnlyWhenTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    MessageCatalogue messages;
    RecordingCommands commands;
    commands.inForce = someSettings();
    TMqttForm form(commands, messages);
    form.openWindow();
    // The stored password is never shown; the field only takes a new one.
    QCOMPARE(form.edPassword()->text(), QString());
    QCOMPARE(form.edPassword()->echoMode(), QLineEdit::Password);
    // With an empty row value nothing is typed, and the field stays empty.
    QTest::keyClicks(form.edPassword(), typed);
    form.btnOkClick();
    QCOMPARE(commands.passwords.size(), 1);
    QCOMPARE(commands.passwords.first().has_value(), sent);
    if (sent)
        QCOMPARE(*commands.passwords.first(), typed);
    // Reopening clears the field again, so a typed password does not carry over to the next save.
    form.openWindow();
    QCOMPARE(form.edPassword()->text(), QString());
}

void TestMqttForm::testTriesThePageWithoutSaving()
{
    MessageCatalogue messages;
    RecordingCommands commands;
    commands.inForce = someSettings();
    TMqttForm form(commands, messages);
    form.openWindow();
    form.edHost()->setText(u"127.0.0.1"_s);
    QTest::keyClicks(form.edPassword(), u"secret"_s);
    // Test sends the page as it stands, with the unsaved host and the typed password, and records
    // no save.
    QTest::mouseClick(form.btnTest(), Qt::LeftButton);
    QCOMPARE(commands.calls, QStringList{u"test"_s});
    QCOMPARE(commands.sent.first().host, u"127.0.0.1"_s);
    QCOMPARE(commands.passwords.first(), std::optional<QString>(u"secret"_s));
    QVERIFY(form.isVisible());

    // The answer holds what the operator typed as the host: shown as text, never as markup.
    const QString answer = messages.text(u"lblstrMqttUnreachable") + u"<b>x</b>:1883"_s;
    form.showTestAnswer(answer);
    QCOMPARE(form.lblAnswer()->textFormat(), Qt::PlainText);
    QCOMPARE(form.lblAnswer()->text(), answer);
    // Opened again, the last answer is gone.
    form.openWindow();
    QCOMPARE(form.lblAnswer()->text(), QString());
}

void TestMqttForm::textsFollowTheLanguage()
{
    MessageCatalogue messages;
    RecordingCommands commands;
    QPushButton opener;
    TMqttForm form(commands, messages);
    form.nameOpener(&opener);
    QCOMPARE(form.btnTest()->text(), u"&Проверка"_s);
    QCOMPARE(opener.text(), u"MQTT &брокер"_s);
    // The title is the opener's caption without the & mnemonic marker: "MQTT &брокер" becomes
    // "MQTT брокер".
    QCOMPARE(form.windowTitle(), u"MQTT брокер"_s);
    QCOMPARE(form.edPassword()->placeholderText(), u"(непроменена)"_s);

    // QVERIFY requires each setText to succeed; the form, the opener and the title must change
    // without reopening.
    QVERIFY(messages.setText(u"AdminForm", 182, u"&Test connection"_s));
    QVERIFY(messages.setText(u"AdminForm", 170, u"M&QTT broker"_s));
    QCOMPARE(form.btnTest()->text(), u"&Test connection"_s);
    QCOMPARE(opener.text(), u"M&QTT broker"_s);
    QCOMPARE(form.windowTitle(), u"MQTT broker"_s);
    // The form also follows a return to the built-in texts.
    messages.restoreBuiltIn();
    QCOMPARE(form.btnTest()->text(), u"&Проверка"_s);
}

QTEST_MAIN(TestMqttForm)
#include "tst_mqttform.moc"
