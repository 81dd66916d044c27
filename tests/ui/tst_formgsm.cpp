/*
 * Qt Test suite that drives the main GSM window through its real widgets and checks the results.
 * Each test builds a fresh MainWindowFixture, which shows the window over an empty Problem list.
 * The tests click buttons or send keys, then watch the outcome through QSignalSpy on the form's
 * handler signals and FormClose, or through widget visibility and texts. Data-driven tests pair a
 * _data function, which fills QTest rows, with a body that fetches one row per run. The
 * translation tests register the form's properties in a TranslationRegistry, apply a parsed
 * LanguageFile, then apply nullptr to bring back the built-in texts.
 */
#include "common/Table.h"
#include "i18n/LanguageFile.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"
#include "supervision/ProblemRows.h"
#include "support/ModalDriver.h"
#include "support/NamedChild.h"
#include "ui/TFormGSM.h"
#include "ui/widgets/BlinkingLabel.h"
#include "ui/widgets/ClickablePanel.h"
#include "ui/widgets/CommandButton.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/SearchFooter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QtTest/qtestspontaneevent.h>

using namespace Qt::StringLiterals;

namespace {

// The Problem list as the core hands it to the window: headers written, no rows yet.
struct ProblemList : Table
{
    // Sizes the table to ProblemRows::kColumns before setHeaders writes into it, so the header row
    // has a cell for each column.
    ProblemList()
        : Table(ProblemRows::kColumns)
    {
        ProblemRows::setHeaders(*this);
    }
};

// problems is declared before form, so the table is built before the form receives its address and
// is destroyed after the form.
struct MainWindowFixture
{
    MainWindowFixture()
        : form(&problems)
    {
        // Shown at once, because several checks rely on visibility, exposure or activation.
        form.show();
    }

    ProblemList problems;
    TFormGSM form;
};

// Finds the signal by name at run time, so a data row can name its handler as text. The signature
// is normalized first, so spacing in the name does not matter. Returns nullptr for an unknown
// signal, and the caller owns the spy it gets.
QSignalSpy *spyOn(QObject *object, const char *signalName)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signalName));
    return index < 0 ? nullptr : new QSignalSpy(object, meta->method(index));
}

} // namespace

class TestFormGSM : public QObject
{
    Q_OBJECT

private slots:
    void toolbarOrderAndSeparators();
    void commands_data();
    void commands();
    void exitClosesTheWindow();
    void exitAsksFirst_data();
    void exitAsksFirst();
    void closeByTheProgramDoesNotAsk();
    void batteryRowOpensBatteryWindow();
    void ctrlK_data();
    void ctrlK();
    void ctrlKFromTheServiceWindows_data();
    void ctrlKFromTheServiceWindows();
    void languageRoundTripRestoresBuiltInTexts();
    void listCoversTheWindowsProperties();
};

void TestFormGSM::toolbarOrderAndSeparators()
{
    MainWindowFixture main;
    auto *bar = main.form.findChild<QToolBar *>(u"RzToolbar1"_s);
    QVERIFY(bar);
    QStringList order;
    for (QAction *action : bar->actions()) {
        QWidget *widget = bar->widgetForAction(action);
        // The separator test runs first, so widgetForAction's result is only used for real
        // buttons. A separator becomes "|", so the joined string shows both the order and the
        // grouping.
        order << (action->isSeparator() ? u"|"_s : widget->objectName());
    }
    QCOMPARE(order.join(u' '), u"BtnPlay BtnPost | BtnChangeOptions BtnUtilities BtnLogView "
                               u"BtnBattery BtnInformation | BtnExit"_s);
}

void TestFormGSM::commands_data()
{
    // handler is the signal signature that a click on the button must emit. The battery button
    // shares lblBattStatusClick with the battery row.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QByteArray>("handler");

    QTest::newRow("connect") << u"BtnPlay"_s << u"&Връзка"_s << u"Свързване с модем"_s
                             << QByteArray("BtnPlayClick()");
    QTest::newRow("test") << u"BtnPost"_s << u"&Тест"_s << u"Ръчен тест"_s
                          << QByteArray("BtnPostClick()");
    QTest::newRow("clients") << u"BtnChangeOptions"_s << u"&Клиенти"_s << u"Нови клиенти"_s
                             << QByteArray("BtnChangeOptionsClick()");
    QTest::newRow("settings") << u"BtnUtilities"_s << u"&Натсройки"_s << u"Настройки на параметри"_s
                              << QByteArray("BtnUtilitiesClick()");
    QTest::newRow("log") << u"BtnLogView"_s << u"&Лог"_s << u"Преглед на лог"_s
                         << QByteArray("BtnLogViewClick()");
    QTest::newRow("battery") << u"BtnBattery"_s << u"&Батерии"_s
                             << u"Проблеми с батериите (Ctrl+B)"_s
                             << QByteArray("lblBattStatusClick()");
    QTest::newRow("information") << u"BtnInformation"_s << u"&Информация"_s << u"Информация"_s
                                 << QByteArray("JvBitBtn1Click()");
}

void TestFormGSM::commands()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QByteArray, handler);
    MainWindowFixture main;
    auto *command = main.form.findChild<CommandButton *>(button);
    QVERIFY(command);
    QCOMPARE(command->text(), caption);
    QCOMPARE(command->hint(), hint);
    QVERIFY(!command->icon().isNull());
    QCOMPARE(command->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // Only the connect button shows its hint.
    QCOMPARE(command->toolTip().isEmpty(), button != u"BtnPlay");

    // The row's own handler must fire exactly once. The spy on BtnPlayClick checks that no other
    // button fires the connect handler.
    std::unique_ptr<QSignalSpy> clicked(spyOn(&main.form, handler.constData()));
    QVERIFY(clicked);
    std::unique_ptr<QSignalSpy> others(spyOn(&main.form, "BtnPlayClick()"));
    QTest::mouseClick(command, Qt::LeftButton);
    QCOMPARE(clicked->size(), 1);
    // For the connect row both spies watch the same signal, so the no-other-handler check would
    // contradict the first count.
    if (button != u"BtnPlay")
        QCOMPARE(others->size(), 0);
    QVERIFY(main.form.isVisible());

    // Alt and the caption's marked letter press it from the keyboard.
    main.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main.form));
    // Built from the caption's ampersand, so for "&Тест" the key is the letter after the
    // ampersand.
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    QVERIFY(!mnemonic.isEmpty());
    // With the letter's text: QTest's own key names are Latin only.
    const Qt::Key letter = mnemonic[0].key();
    // Key codes for letters are upper case, and the lower-case text is what the key produces
    // without Shift.
    const QString text = QString(QChar(letter)).toLower();
    QTest::sendKeyEvent(QTest::Press, &main.form, letter, text, Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, &main.form, letter, text, Qt::AltModifier);
    // A mnemonic animates the click: the button is released a moment later.
    QTRY_COMPARE(clicked->size(), 2);
}

void TestFormGSM::exitClosesTheWindow()
{
    MainWindowFixture main;
    // askBeforeExit is never called here, so the exit command closes with no question.
    QSignalSpy closing(&main.form, &TFormGSM::FormClose);
    QTest::mouseClick(namedChild<CommandButton>(main.form, u"BtnExit"_s), Qt::LeftButton);
    QCOMPARE(closing.size(), 1);
    QVERIFY(!main.form.isVisible());
}

void TestFormGSM::exitAsksFirst_data()
{
    // How the operator leaves: the toolbar's command or the close box. How the question is
    // answered: a button, a key, or a letter with or without Alt.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    // Six answers for each way of leaving gives twelve rows. Only Yes and Alt+Д are expected to
    // close. Enter and Escape both leave the window open, which matches the No default checked in
    // the body.
    for (const char *how : {"command", "close box"}) {
        QTest::addRow("%s, Yes", how) << QString::fromLatin1(how) << u"ConfirmYes"_s << true;
        QTest::addRow("%s, No", how) << QString::fromLatin1(how) << u"ConfirmNo"_s << false;
        QTest::addRow("%s, Enter: No", how) << QString::fromLatin1(how) << u"enter"_s << false;
        QTest::addRow("%s, Escape: No", how) << QString::fromLatin1(how) << u"escape"_s << false;
        QTest::addRow("%s, Д alone", how) << QString::fromLatin1(how) << u"д"_s << false;
        QTest::addRow("%s, Alt+Д", how) << QString::fromLatin1(how) << u"Alt+д"_s << true;
    }
}

void TestFormGSM::exitAsksFirst()
{
    QFETCH(QString, how);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    MessageCatalogue messages;
    MainWindowFixture main;
    // Switches on the confirmation question, with its text taken from the catalogue.
    main.form.askBeforeExit(messages);
    QVERIFY(QTest::qWaitForWindowExposed(&main.form));
    QSignalSpy closing(&main.form, &TFormGSM::FormClose);

    QString asked;
    QString byDefault;
    // The answer is queued before the exit is triggered, so it is ready when the message box
    // appears. The callback records the question and the default button for the checks below.
    ModalDriver driver;
    driver.then([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        asked = box->text();
        byDefault = box->defaultButton()->objectName();
        // Enter and Escape go straight to the box. Letters and button clicks go through
        // ModalDriver's deferred helpers.
        if (answer == u"enter")
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == u"escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (answer.endsWith(u"д"_s))
            ModalDriver::typeLater(box, answer);
        else
            ModalDriver::clickLater(box->findChild<QPushButton *>(answer));
    });
    if (how == u"command") {
        namedChild<CommandButton>(main.form, u"BtnExit"_s)->click();
    } else {
        // What the window manager's close box sends.
        QCloseEvent close;
        // Marks the event as coming from the system. closeByTheProgramDoesNotAsk shows that a
        // non-spontaneous close skips the question.
        QSpontaneKeyEvent::setSpontaneous(&close);
        // notify keeps the event spontaneous; sendEvent would make it the program's own.
        QApplication::instance()->notify(&main.form, &close);
    }
    // Waits first for the driver to answer, then for the form to drop its question, before the
    // counts are read.
    QTRY_VERIFY(driver.finished());
    QTRY_VERIFY(!main.form.exitQuestion());
    QCOMPARE(asked, u"Наблюдението на лампите ще спре. Изход?"_s);
    QCOMPARE(byDefault, u"ConfirmNo"_s);
    QCOMPARE(closing.size(), closes ? 1 : 0);
    QCOMPARE(main.form.isVisible(), !closes);
}

void TestFormGSM::closeByTheProgramDoesNotAsk()
{
    // The exit steps of a stop signal or of the session's end close the window themselves.
    MessageCatalogue messages;
    MainWindowFixture main;
    main.form.askBeforeExit(messages);
    QSignalSpy closing(&main.form, &TFormGSM::FormClose);
    // close() returns true only if the close event was accepted. No modal driver is set up, so a
    // question here would leave the close pending.
    QVERIFY(main.form.close());
    QCOMPARE(closing.size(), 1);
    QVERIFY(!main.form.exitQuestion());
}

void TestFormGSM::batteryRowOpensBatteryWindow()
{
    MainWindowFixture main;
    QVERIFY(QTest::qWaitForWindowExposed(&main.form));
    QSignalSpy opened(&main.form, &TFormGSM::lblBattStatusClick);
    QTest::mouseClick(namedChild<BlinkingLabel>(main.form, u"lblBattStatus"_s), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    // The empty right end of the row, beyond the label's text.
    ClickablePanel *row = namedChild<ClickablePanel>(main.form, u"RzPanel1"_s);
    // Three pixels in from the right edge and halfway down, away from the label.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 3, row->height() / 2));
    QCOMPARE(opened.size(), 2);
    // From the keyboard, wherever the focus is in the window.
    main.form.activateWindow();
    QTRY_VERIFY(main.form.isActiveWindow());
    // Sent to the form itself rather than to a child, which checks the shortcut's window-wide
    // reach.
    QTest::keyClick(&main.form, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(opened.size(), 3);
}

void TestFormGSM::ctrlK_data()
{
    // Steps: k = Ctrl+K, K = Ctrl+Shift+K, a = Alt+Ctrl+K, p = K alone, x = the operator closes
    // the administrator window, y = the operator closes the device table window.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("devGridVisible");
    QTest::addColumn<bool>("adminVisible");

    // Taken together, the rows show the toggle follows the administrator window. When it is
    // hidden, Ctrl+K shows both windows; when it is visible, both are hidden. In "kyk" the device
    // table is already gone, so the second Ctrl+K hides the administrator too.
    QTest::newRow("shows both") << u"k"_s << true << true;
    QTest::newRow("again hides both") << u"kk"_s << false << false;
    QTest::newRow("with Shift") << u"K"_s << true << true;
    QTest::newRow("with Alt") << u"a"_s << true << true;
    QTest::newRow("K alone does nothing") << u"p"_s << false << false;
    QTest::newRow("admin closed: both shown again") << u"kxk"_s << true << true;
    QTest::newRow("device table closed: admin hidden") << u"kyk"_s << false << false;
}

void TestFormGSM::ctrlK()
{
    QFETCH(QString, steps);
    QFETCH(bool, devGridVisible);
    QFETCH(bool, adminVisible);
    MainWindowFixture main;
    // Plain parentless widgets stand in as the two service windows, so their isVisible() reflects
    // show and hide directly.
    QWidget devGrid;
    QWidget admin;
    main.form.setServiceWindows(&devGrid, &admin);
    for (const QChar step : steps) {
        // The shortcut belongs to the main window: it must be the active one.
        main.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main.form));
        // Characters outside the listed steps have no case and are ignored.
        switch (step.unicode()) {
        case u'k':
            QTest::keyClick(&main.form, Qt::Key_K, Qt::ControlModifier);
            break;
        case u'K':
            QTest::keyClick(&main.form, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case u'a':
            QTest::keyClick(&main.form, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
            break;
        case u'p':
            QTest::keyClick(&main.form, Qt::Key_K);
            break;
        case u'x':
            admin.close();
            break;
        case u'y':
            devGrid.close();
            break;
        }
    }
    QCOMPARE(devGrid.isVisible(), devGridVisible);
    QCOMPARE(admin.isVisible(), adminVisible);
}

void TestFormGSM::ctrlKFromTheServiceWindows_data()
{
    QTest::addColumn<bool>("fromAdmin");
    QTest::newRow("administrator window") << true;
    QTest::newRow("device table window") << false;
}

void TestFormGSM::ctrlKFromTheServiceWindows()
{
    QFETCH(bool, fromAdmin);
    MainWindowFixture main;
    QWidget devGrid;
    QWidget admin;
    main.form.setServiceWindows(&devGrid, &admin);
    main.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main.form));
    QTest::keyClick(&main.form, Qt::Key_K, Qt::ControlModifier);
    // Both windows must be up before the second shortcut, or hiding them would prove nothing.
    QVERIFY(devGrid.isVisible() && admin.isVisible());

    // The operator works in one of them and hides both from there, main window not clicked.
    QWidget &window = fromAdmin ? admin : devGrid;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Ctrl+Shift+K also works in ctrlK, so this also checks that the modifier does not matter when
    // the key starts from a service window.
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!devGrid.isVisible());
    QVERIFY(!admin.isVisible());
}

void TestFormGSM::languageRoundTripRestoresBuiltInTexts()
{
    MainWindowFixture main;
    TranslationRegistry registry;
    // Only properties listed under the FormGSM section are translated by apply.
    main.form.registerTranslations(registry.list(u"FormGSM"_s));
    // Section name in other letter case, an ID with leading zeros, markup in a value.
    const QByteArray english = "LANGID=2057\n"
                               "[formgsm]\n"
                               "1=GSM Modem\n"
                               "3=Connect\n"
                               "0000023=Communication status - no problems\n"
                               "24=No.\\nName\\nPhone\\nDate\n"
                               "33=Next\n"
                               "41=<b>%d</b> of %d\n"
                               "42=<i>Battery</i>\n"
                               "53=Bulgarian\n";
    // The escaped \n in entry 24 splits the value into four headers. Column 1 becomes "Name" and
    // column 3 becomes "Date", which cell(column, row) reads below.
    const LanguageFile file = LanguageFile::parse(english);
    registry.apply(&file);
    QCOMPARE(main.form.windowTitle(), u"GSM Modem"_s);
    QCOMPARE(namedChild<CommandButton>(main.form, u"BtnPlay"_s)->text(), u"Connect"_s);
    QCOMPARE(namedChild<QLabel>(main.form, u"lblComTrouble"_s)->text(),
             u"Communication status - no problems"_s);
    QCOMPARE(main.problems.cell(1, 0), u"Name"_s);
    QCOMPARE(main.problems.cell(3, 0), u"Date"_s);
    QCOMPARE(main.form.findChild<SearchFooter *>()->findNextCaption(), u"Next"_s);
    QCOMPARE(main.form.findChild<SearchFooter *>()->resultFormat(), u"<b>%d</b> of %d"_s);
    QCOMPARE(namedChild<BlinkingLabel>(main.form, u"lblBattStatus"_s)->text(), u"<i>Battery</i>"_s);
    // Plain text keeps the markup literal, so the value is shown exactly as written in the file.
    QCOMPARE(namedChild<BlinkingLabel>(main.form, u"lblBattStatus"_s)->textFormat(), Qt::PlainText);
    QCOMPARE(namedChild<QPushButton>(main.form, u"btnLanguage"_s)->text(), u"Bulgarian"_s);

    // nullptr stands for no language file, which must restore every built-in text, including the
    // trailing space in the status label.
    registry.apply(nullptr);
    QCOMPARE(main.form.windowTitle(), u"GSM Модем"_s);
    QCOMPARE(namedChild<CommandButton>(main.form, u"BtnPlay"_s)->text(), u"&Връзка"_s);
    QCOMPARE(namedChild<QLabel>(main.form, u"lblComTrouble"_s)->text(),
             u"Статус комуникация - няма проблеми "_s);
    QCOMPARE(main.problems.cell(0, 0), u"Ном."_s);
    QCOMPARE(main.problems.cell(3, 0), u"Дата"_s);
    QCOMPARE(main.form.findChild<SearchFooter *>()->findNextCaption(), u"&Следващ"_s);
    QCOMPARE(main.form.findChild<SearchFooter *>()->resultFormat(), u"(%d от %d)"_s);
    QCOMPARE(namedChild<BlinkingLabel>(main.form, u"lblBattStatus"_s)->text(),
             u"Статус батерия - няма проблеми"_s);
    QCOMPARE(namedChild<QPushButton>(main.form, u"btnLanguage"_s)->text(), u"&English"_s);
    // This pane's text comes from the port settings and must come through the round trip
    // unchanged.
    QCOMPARE(namedChild<BlinkingLabel>(main.form, u"COMStatusPane"_s)->text(),
             u"COM1|Baud:115200"_s);
}

void TestFormGSM::listCoversTheWindowsProperties()
{
    MainWindowFixture main;
    TranslationRegistry registry;
    main.form.registerTranslations(registry.list(u"FormGSM"_s));
    // The port diagnostics' file names are registered by the owner of the port.
    QCOMPARE(TranslatableProperties::differences(registry, {u"FormGSM"_s}),
             (QStringList{u"FormGSM/43 not registered: GSMPort.TraceName"_s,
                          u"FormGSM/44 not registered: GSMPort.LogName"_s}));
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestFormGSM)
#include "tst_formgsm.moc"
