/*
 * Drives a TAdminForm through a ModemState, a MessageCatalogue and a TraceFile, and checks what
 * its six status indicators, dial button and trace memo show. AdminFixture builds the state and
 * catalogue before the form. Setting a status changes the indicators only once it is reported.
 * Trace events are emitted straight from the tests to a bound form, both while it is visible and
 * while it is hidden, and the memo must end up the same either way. The last test checks that the
 * form's translatable properties match the registry and return to their built-in values.
 */
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"
#include "modem/ModemState.h"
#include "modem/TraceFile.h"
#include "support/ManualClock.h"
#include "ui/TAdminForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct AdminFixture
{
    // The form takes the state and the catalogue, which are declared before it, so they are built
    // first and outlive the form.
    AdminFixture()
        : form(state, messages)
    {
    }

    // Reads indicators 0 to 5 in order, lining up with the six flags passed to words().
    QStringList indicators() const
    {
        QStringList texts;
        for (int bit = 0; bit < 6; ++bit)
            texts << form.indicator(bit)->text();
        return texts;
    }

    // Setting the status alone leaves the indicators as they were; only reportStatus makes the
    // form redraw them, as disconnectKeepsTheLastReport relies on.
    void report(quint8 status)
    {
        state.setGSMStatus(status);
        state.reportStatus();
    }

    ModemState state;
    MessageCatalogue messages;
    TAdminForm form;
};

// Builds the expected texts: flags holds one y or n per bit, each turned into the built-in prefix
// followed by да or не; flags needs at least six characters.
QStringList words(const QString &flags)
{
    QStringList texts;
    for (int bit = 0; bit < 6; ++bit)
        texts << TAdminForm::kPrefixes[bit] + (flags[bit] == u'y' ? u"да"_s : u"не"_s);
    return texts;
}

} // namespace

class TestAdminForm : public QObject
{
    Q_OBJECT

private slots:
    void indicatorsFollowStatusReports_data();
    void indicatorsFollowStatusReports();
    void disconnectKeepsTheLastReport();
    void wordsFollowTheLanguagePrefixesStay();
    void dialSendsTheFieldUnchanged_data();
    void dialSendsTheFieldUnchanged();
    void memoFollowsTheTraceFile();
    void hiddenMemoCatchesUpWhenShown_data();
    void hiddenMemoCatchesUpWhenShown();
    void listCoversTheWindowsOwnProperties();
};

void TestAdminForm::indicatorsFollowStatusReports_data()
{
    // Per bit: exists, media loss, GSM trouble, SIM trouble, PIN fail, registered.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("flags");
    QTest::newRow("0x01 module only") << 0x01 << u"ynnnnn"_s;
    QTest::newRow("0x3F all set") << 0x3F << u"yyyyyy"_s;
    QTest::newRow("0x21 registered") << 0x21 << u"ynnnny"_s;
    // With bit 0 clear, indicators 1 to 4 read yes and 5 reads no whatever the other bits hold, so
    // 0x00 and 0x3E both give nyyyyn; with bit 0 set, each bit is shown as it is, so 0x21 gives
    // ynnnny.
    QTest::newRow("0x00 no module") << 0x00 << u"nyyyyn"_s;
    QTest::newRow("0x3E no module, other bits ignored") << 0x3E << u"nyyyyn"_s;
}

void TestAdminForm::indicatorsFollowStatusReports()
{
    QFETCH(int, status);
    QFETCH(QString, flags);
    AdminFixture admin;
    admin.report(quint8(status));
    QCOMPARE(admin.indicators(), words(flags));
    // The window asks for fixed-width type; which face the machine resolves it to is not ours.
    const QFont font = admin.form.indicator(0)->font();
    QVERIFY(font.fixedPitch());
    QCOMPARE(font.styleHint(), QFont::TypeWriter);
}

void TestAdminForm::disconnectKeepsTheLastReport()
{
    AdminFixture admin;
    admin.report(0x21);
    admin.state.setGSMStatus(0); // what every disconnect does, without a report
    // The indicators still show the 0x21 texts because no report followed the change.
    QCOMPARE(admin.indicators(), words(u"ynnnny"_s));
}

void TestAdminForm::wordsFollowTheLanguagePrefixesStay()
{
    AdminFixture admin;
    // Replacing catalogue texts changes only the yes/no words; the fixed prefixes stay.
    QVERIFY(admin.messages.setText(u"AdminForm", 19, u"yes"_s));
    QVERIFY(admin.messages.setText(u"AdminForm", 21, u"<b>no</b>"_s));
    admin.report(0x01);
    QCOMPARE(admin.form.indicator(0)->text(), u"GSM exists  : yes"_s);
    QCOMPARE(admin.form.indicator(5)->text(), u"Registered  : <b>no</b>"_s);
    // The plain-text format keeps markup that comes from the catalogue literal in the label.
    QCOMPARE(admin.form.indicator(5)->textFormat(), Qt::PlainText);
}

void TestAdminForm::dialSendsTheFieldUnchanged_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("number") << u"0888123456"_s;
    QTest::newRow("anything, not checked") << u" +359 88;X "_s;
}

void TestAdminForm::dialSendsTheFieldUnchanged()
{
    QFETCH(QString, typed);
    AdminFixture admin;
    // The spy keeps the argument of each RzBitBtn1Click emission.
    QSignalSpy dialled(&admin.form, &TAdminForm::RzBitBtn1Click);
    admin.form.RzEdit1()->setText(typed);
    QTest::mouseClick(admin.form.RzBitBtn1(), Qt::LeftButton);
    QCOMPARE(dialled.size(), 1);
    // The field goes out exactly as typed, blanks and odd characters included, with no check.
    QCOMPARE(dialled.at(0).at(0).toString(), typed);
}

void TestAdminForm::memoFollowsTheTraceFile()
{
    AdminFixture admin;
    ManualClock clock;
    TraceFile trace(QDir::temp(), clock);
    admin.form.bindTrace(trace);
    emit trace.memoAppended(u"01.02.2024 10:00 first"_s);
    emit trace.memoAppended(u"01.02.2024 10:01 <b>second</b>"_s);
    emit trace.memoAppended(u"01.02.2024 10:02 third"_s);
    emit trace.memoTrimmed(2); // the placeholder line and the first entry
    // The placeholder plus three entries makes four lines; trimming two leaves the last two, with
    // their markup kept as text.
    QCOMPARE(admin.form.TraceMemo()->toPlainText(),
             u"01.02.2024 10:01 <b>second</b>\n01.02.2024 10:02 third"_s);
}

void TestAdminForm::hiddenMemoCatchesUpWhenShown_data()
{
    // Trace events in order: a number trims that many of the oldest lines, a word appends one.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("lines only") << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("trim of the placeholder") << QStringList{u"a"_s, u"b"_s, u"1"_s, u"c"_s};
    QTest::newRow("trim into the waiting lines")
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"3"_s, u"d"_s};
    // Traced from the placeholder P: adding a gives P,a; trimming 1 leaves a; adding b and c gives
    // a,b,c; trimming 2 leaves c; adding d and e gives c,d,e; trimming 1 leaves d,e.
    QTest::newRow("trims between lines")
        << QStringList{u"a"_s, u"1"_s, u"b"_s, u"c"_s, u"2"_s, u"d"_s, u"e"_s, u"1"_s};
}

void TestAdminForm::hiddenMemoCatchesUpWhenShown()
{
    QFETCH(QStringList, steps);
    ManualClock clock;
    TraceFile trace(QDir::temp(), clock);
    // Replays the steps on the shared trace: a whole number trims, anything else appends.
    const auto play = [&] {
        for (const QString &step : steps) {
            bool isCount = false;
            const int count = step.toInt(&isCount);
            if (isCount)
                emit trace.memoTrimmed(count);
            else
                emit trace.memoAppended(step);
        }
    };
    AdminFixture shown;
    shown.form.bindTrace(trace);
    shown.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.form));
    // The visible form applies each event as it arrives, and its final text becomes the reference.
    play();
    const QString expected = shown.form.TraceMemo()->toPlainText();
    shown.form.hide();

    AdminFixture hidden;
    // The first form stays bound to the same trace, so it also gets the second replay, but only
    // the hidden form is compared.
    hidden.form.bindTrace(trace);
    play();
    hidden.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hidden.form));
    // Read from the widget itself: showing the window is what caught it up.
    QCOMPARE(hidden.form.findChild<QPlainTextEdit *>(u"TraceMemo"_s)->toPlainText(), expected);
}

void TestAdminForm::listCoversTheWindowsOwnProperties()
{
    AdminFixture admin;
    TranslationRegistry registry;
    // The form adds its translatable properties to the registry's AdminForm list, and the
    // catalogue adds its holders.
    admin.form.registerTranslations(registry.list(u"AdminForm"_s));
    admin.messages.registerHolders(registry);
    // An empty list means the registry and the window's own properties agree for the AdminForm
    // section.
    QCOMPARE(TranslatableProperties::differences(registry, {u"AdminForm"_s}), QStringList());

    admin.report(0x01);
    admin.form.TraceMemo()->appendPlainText(u"line"_s);
    // Applying no language file puts every registered property back to its built-in value, the
    // memo included.
    registry.apply(nullptr);
    // Built-in values come back, as after a switch to the built-in language.
    QCOMPARE(admin.form.indicator(0)->text(), TAdminForm::kPrefixes[0]);
    QCOMPARE(admin.form.TraceMemo()->toPlainText(), u"TraceMemo"_s);
}

QTEST_MAIN(TestAdminForm)
#include "tst_adminform.moc"
