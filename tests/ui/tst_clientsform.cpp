/*
 * Tests the client registration window over real client and device tables, through a fixture that
 * also serves as the window's command handler. Each command runs inside the operator channel's
 * guard, and a reported failure comes up as an error box over the active modal widget or the form.
 * A ModalDriver is given its steps before the click that opens a box or dialog. Each step answers
 * one modal as it appears, and QTRY_VERIFY(driver.finished()) waits until every step has run. The
 * cases cover the phone mask, the checks made before sending, the registration wait and its
 * cancel, delete confirmation, closing with a save, long-name tooltips and the translation lists.
 */
#include "support/ModalDriver.h"
#include "support/RegistrationFixture.h"

#include "common/OperatorChannel.h"
#include "console/WindowCommands.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"
#include "registration/ClientRegistration.h"
#include "ui/ErrorBox.h"
#include "ui/TClientsForm.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PhoneEdit.h"
#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/SearchFooter.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// The client window over the real Client and Device tables and a real registration whose
// system tick counter moves on at every poll, so the wait takes a moment. Its commands are
// carried out on those, with failures reported and shown as the console does.
struct Fixture : RegistrationFixture, ClientWindowCommands
{
    // Members are built in declaration order: counter, then registration, then form. The form
    // takes registration by reference, and the tick lambda reads counter through this, so that
    // order must be kept. Each call of the lambda returns one more than the last.
    Fixture()
        : registration(
              tables, sender, modem, messages, operatorChannel, [this] { return ++counter; }, 5)
        , form(tables, registration, *this, messages, operatorChannel)
    {
        tables.SetClientHeaders();
        // A report goes to the active modal widget when one is open, such as the registration
        // progress dialog, so the box comes up where it can be answered; otherwise it goes over
        // the form.
        QObject::connect(&operatorChannel, &OperatorChannel::reported, &form,
                         [this](const QString &message) {
                             QWidget *modal = QApplication::activeModalWidget();
                             ErrorBox::show(modal ? modal : &form, message);
                         });
    }

    bool registerClient(const QString &name, const QString &phone) override
    {
        // started stays false unless the guarded lambda runs and start returns true.
        bool started = false;
        operatorChannel.guarded([&] { started = registration.start(name, phone); });
        return started;
    }
    void removeCurrentClient() override
    {
        operatorChannel.guarded([this] { tables.removeCurrentClient(); });
    }
    void saveClients() override
    {
        operatorChannel.guarded([this] { tables.SaveClients(); });
    }
    void clientsEdited() override
    {
        operatorChannel.guarded([this] { tables.LoadClient(); });
    }

    qint64 counter = 0;
    ClientRegistration registration;
    TClientsForm form;
};

void typePhone(PhoneEdit *field, const QString &keys)
{
    // After the fixed "0", which would otherwise take a typed 0 as itself.
    field->setCursorPosition(1);
    QTest::keyClicks(field, keys);
}

// Answers the delete question with the button named, after noting its text and default.
ModalDriver::Step answerQuestion(const QString &button, QStringList *seen)
{
    // Records two entries per question, its text and then its default button's text (empty when
    // there is none). A modal that is not a message box gets a marker entry and is left
    // unanswered.
    return [button, seen](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            seen->append(u"<not a question>"_s);
            return;
        }
        seen->append(box->text());
        seen->append(box->defaultButton() ? box->defaultButton()->text() : QString());
        ModalDriver::clickLater(box->findChild<QPushButton *>(button));
    };
}

// Returns the first push button found under the widget, or nullptr if there is none. For a
// progress dialog, the tests take that button to be its cancel button.
QPushButton *cancelButtonOf(QWidget *progress)
{
    for (QPushButton *button : progress->findChildren<QPushButton *>())
        return button;
    return nullptr;
}

} // namespace

class TestClientsForm : public QObject
{
    Q_OBJECT

private slots:
    void longNameShowsWholeAsAHint();
    void phoneFieldMask_data();
    void phoneFieldMask();
    void leavingAnIncompletePhone();
    void failedCheckShowsTheHoldersText_data();
    void failedCheckShowsTheHoldersText();
    void registrationWait_data();
    void registrationWait();
    void enterRegistersFromTheEntryFields_data();
    void enterRegistersFromTheEntryFields();
    void deleteButtonAndItsFailure();
    void deleteAsksNamingTheClient_data();
    void deleteAsksNamingTheClient();
    void typingOnOpeningGoesToTheName_data();
    void typingOnOpeningGoesToTheName();
    void closingSavesAndRebuildKeepsMarks();
    void listCoversTheWindowsProperties();
};

void TestClientsForm::phoneFieldMask_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");
    // phoneText shows unfilled places as blanks after the fixed 0. For example, typing "12" gives
    // "012" followed by seven blanks, for ten characters in all.
    QTest::newRow("untouched") << QString() << u"0         "_s << false;
    QTest::newRow("partial") << u"12"_s << u"012       "_s << false;
    QTest::newRow("nine digits") << u"888123456"_s << u"0888123456"_s << true;
    QTest::newRow("all zeros") << u"000000000"_s << u"0000000000"_s << true;
    // Only digits go in: from "a1b2-3" only 1, 2 and 3 are kept.
    QTest::newRow("letters refused") << u"a1b2-3"_s << u"0123      "_s << false;
    // Digits past the ninth are dropped: thirteen typed digits leave only the first nine after the
    // 0.
    QTest::newRow("extra digits dropped") << u"1234567890123"_s << u"0123456789"_s << true;
    QTest::newRow("markup refused") << u"<b>1</b>"_s << u"01        "_s << false;
}

void TestClientsForm::phoneFieldMask()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(bool, complete);
    PhoneEdit field;
    // An untouched field shows underscores in its display text where phoneText has blanks.
    QCOMPARE(field.displayText(), u"0_________"_s);
    typePhone(&field, keys);
    QCOMPARE(field.phoneText(), text);
    QCOMPARE(field.hasAcceptableInput(), complete);
    // holdsInvalidInput is true only when something was typed and the number is still incomplete,
    // so an untouched field is never invalid.
    QCOMPARE(field.holdsInvalidInput(), !keys.isEmpty() && !complete);
}

void TestClientsForm::leavingAnIncompletePhone()
{
    Fixture f;
    f.form.show();
    PhoneEdit *phone = f.form.edPhone();
    typePhone(phone, u"888"_s);

    // Another window taking the focus is not leaving the field.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(phone, &away);
    // Lets anything the focus event posted run before the driver below is set up.
    QTest::qWait(20);

    QStringList texts;
    ModalDriver driver;
    driver.thenErrorBox(&texts);
    // A tab away does count as leaving the field. It brings one error box with the invalid-input
    // message, which thenErrorBox records together with the "1" that follows it.
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(phone, &tab);
    QTRY_VERIFY(driver.finished());
    QCOMPARE(texts, (QStringList{f.messages.text(u"lblstrInvalidInput"), u"1"_s}));

    // Register is not attempted while the field holds the invalid entry.
    f.form.bRegister()->click();
    QVERIFY(f.sender.sent.isEmpty());

    // Escape abandons the change, and the window stays open; the next Escape closes it.
    QTest::keyClick(phone, Qt::Key_Escape);
    QCOMPARE(phone->displayText(), u"0_________"_s);
    QVERIFY(!phone->holdsInvalidInput());
    QVERIFY(f.form.isVisible());
    QTest::keyClick(phone, Qt::Key_Escape);
    QVERIFY(!f.form.isVisible());
}

void TestClientsForm::failedCheckShowsTheHoldersText_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phoneKeys");
    QTest::addColumn<QString>("message");
    // The port check comes before the name check: with the port closed and the name empty, only
    // the port message appears.
    QTest::newRow("port closed, empty name")
        << false << QString() << QString() << u"Няма връзка с модема!"_s;
    QTest::newRow("blank name") << true << u"   "_s << u"888123456"_s
                                << u"Името не може да бъде празно!"_s;
    QTest::newRow("untouched phone")
        << true << u"Иван"_s << QString() << u"Невалиден телефонен номер!"_s;
    // The typed digits become 0888000111, the number already held by the client filled in below.
    QTest::newRow("registered phone")
        << true << u"Иван"_s << u"888000111"_s << u"Телефонният номер съществува!"_s;
}

void TestClientsForm::failedCheckShowsTheHoldersText()
{
    QFETCH(bool, portOpen);
    QFETCH(QString, name);
    QFETCH(QString, phoneKeys);
    QFETCH(QString, message);
    Fixture f;
    fillRows(f.clients, {u"1|Петър|0888000111"_s});
    f.modem.setPortOpen(portOpen);
    f.form.show();
    f.form.edName()->setText(name);
    typePhone(f.form.edPhone(), phoneKeys);

    QStringList texts;
    ModalDriver driver;
    driver.thenErrorBox(&texts);
    f.form.bRegister()->click();
    QTRY_VERIFY(driver.finished());
    QCOMPARE(texts, (QStringList{message, u"1"_s}));
    // A failed check sends no request and does not leave the registration waiting.
    QVERIFY(f.sender.sent.isEmpty());
    QVERIFY(!f.registration.isWaiting());
}

void TestClientsForm::registrationWait_data()
{
    QTest::addColumn<QString>("operatorAction");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("clientRows");
    // On success the table holds the client with the name exactly as typed, markup included;
    // otherwise it keeps its one blank row, written "||".
    const QStringList registered{u"1|Иван <i>|0888123456"_s};
    QTest::newRow("answered") << u"answer"_s << QStringList() << registered;
    QTest::newRow("no answer") << u"wait"_s << QStringList{u"Неуспешна регистрация!"_s, u"1"_s}
                               << QStringList{u"||"_s};
    QTest::newRow("cancelled") << u"cancel"_s << QStringList() << QStringList{u"||"_s};
}

void TestClientsForm::registrationWait()
{
    QFETCH(QString, operatorAction);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, clientRows);
    Fixture f;
    f.form.show();
    f.form.edName()->setText(u"Иван <i>"_s);
    typePhone(f.form.edPhone(), u"888123456"_s);

    QString caption;
    QString label;
    QString cancel;
    int lastValue = -1;
    QStringList texts;
    ModalDriver driver;
    // The first modal must be the progress dialog. Its texts are read while it is up, and the
    // row's action decides how the wait ends: an answer through AddRegister, a click on its cancel
    // button, or nothing until the wait runs out.
    driver.then([&](QWidget *modal) {
        auto *progress = qobject_cast<QProgressDialog *>(modal);
        QVERIFY(progress);
        caption = progress->windowTitle();
        label = progress->labelText();
        cancel = cancelButtonOf(progress)->text();
        // With the dialog as the connection's context, the connection goes when the dialog does,
        // and lastValue keeps the last value the bar was given.
        connect(&f.registration, &ClientRegistration::progressChanged, progress,
                [&](int value) { lastValue = value; });
        if (operatorAction == u"answer") {
            QString name;
            QVERIFY(f.registration.AddRegister(u"0888123456"_s, name));
        } else if (operatorAction == u"cancel") {
            ModalDriver::clickLater(cancelButtonOf(progress));
        }
    });
    // Only a wait that runs out reports a failure, so only that row expects an error box.
    if (!messages.isEmpty())
        driver.thenErrorBox(&texts);
    f.form.bRegister()->click();
    QTRY_VERIFY(driver.finished());
    // Once the wait is over, the form's ActProgress is gone.
    QVERIFY(!f.form.ActProgress());

    // Every row sends exactly one request, made of SR# and the ten-digit phone, whether or not an
    // answer comes.
    QCOMPARE(f.sender.sent, QStringList{u"SR#0888123456"_s});
    QCOMPARE(caption, u"Активиране"_s);
    QCOMPARE(label, u"Иван <i>"_s);
    QCOMPARE(cancel, u"&Отказ"_s);
    QCOMPARE(texts, messages);
    QCOMPARE(dataRows(f.clients), clientRows);
    QVERIFY(!f.registration.isWaiting());
    if (operatorAction == u"wait")
        QCOMPARE(lastValue, ClientRegistration::kBarEnd);
    if (operatorAction == u"cancel") {
        // The request stays pending: a late answer still registers the client.
        QString name;
        QVERIFY(f.registration.AddRegister(u"0888123456"_s, name));
        QCOMPARE(dataRows(f.clients), QStringList{u"1|Иван <i>|0888123456"_s});
    }
}

void TestClientsForm::enterRegistersFromTheEntryFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("registers");
    QTest::newRow("phone") << u"phone"_s << true;
    QTest::newRow("name") << u"name"_s << true;
    // Enter there finds the next match; it must not also send a registration.
    QTest::newRow("search field") << u"search"_s << false;
}

void TestClientsForm::enterRegistersFromTheEntryFields()
{
    QFETCH(QString, field);
    QFETCH(bool, registers);
    Fixture f;
    f.form.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.form.edName()->setText(u"Иван"_s);
    typePhone(f.form.edPhone(), u"888123456"_s);
    // Picks which field receives the Return.
    QWidget *target = field == u"phone"  ? static_cast<QWidget *>(f.form.edPhone())
                      : field == u"name" ? f.form.edName()
                                         : f.form.searchFooter()->searchEdit();
    target->setFocus();
    QCOMPARE(f.form.focusWidget(), target);

    ModalDriver driver;
    if (registers)
        driver.then([](QWidget *modal) { ModalDriver::clickLater(cancelButtonOf(modal)); });
    QTest::keyClick(target, Qt::Key_Return);
    QTRY_VERIFY(driver.finished());
    QCOMPARE(f.sender.sent, registers ? QStringList{u"SR#0888123456"_s} : QStringList());
    // Return never closes the window, whichever field had the focus.
    QVERIFY(f.form.isVisible());
}

void TestClientsForm::deleteButtonAndItsFailure()
{
    Fixture f;
    fillRows(f.clients, {u"1|A|0888000001"_s, u"2|B|0888000002"_s, u"3|C|0888000003"_s});
    f.form.show();
    // Row 2 is B, so the delete removes B and C moves up, renumbered to 2.
    f.clients.setCurrentRow(2);
    QStringList asked;
    ModalDriver driver;
    driver.then(answerQuestion(u"ConfirmYes"_s, &asked));
    f.form.BtnDeleteRecord()->click();
    QTRY_VERIFY(driver.finished());
    QTRY_COMPARE(dataRows(f.clients), (QStringList{u"1|A|0888000001"_s, u"2|C|0888000003"_s}));
    // The delete passes the two remaining rows to the saver.
    QCOMPARE(f.saver.savedRows.size(), 2);
    QVERIFY2(asked.value(0).contains(u"„B“, телефон 0888000002"_s), qPrintable(asked.value(0)));

    // With the saver failing, the same confirmed delete brings a second box after the question,
    // holding the file error.
    f.saver.failing = true;
    QStringList texts;
    driver.then(answerQuestion(u"ConfirmYes"_s, &asked));
    driver.thenErrorBox(&texts);
    f.form.BtnDeleteRecord()->click();
    QTRY_VERIFY(driver.finished());
    QCOMPARE(texts, (QStringList{u"Cannot create file \"Devices.bin\". Access denied"_s, u"1"_s}));
}

void TestClientsForm::deleteAsksNamingTheClient_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << u"ConfirmYes"_s << true;
    QTest::newRow("No") << u"ConfirmNo"_s << false;
    // The default button is No (its text is checked below), so Return deletes nothing.
    QTest::newRow("Enter takes the default") << u"enter"_s << false;
    QTest::newRow("Escape") << u"escape"_s << false;
    // A mnemonic answers only with Alt: one stray key never deletes a lamp.
    QTest::newRow("Д alone") << u"д"_s << false;
    QTest::newRow("Alt+Д") << u"Alt+д"_s << true;
    QTest::newRow("Н alone") << u"н"_s << false;
}

void TestClientsForm::deleteAsksNamingTheClient()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    Fixture f;
    // A name that looks like markup is shown as written.
    const QStringList rows{u"1|A|0888000001"_s, u"2|<b>Офис</b> ст. 2|0888000002"_s};
    fillRows(f.clients, rows);
    f.form.show();
    f.clients.setCurrentRow(2);

    QStringList seen;
    ModalDriver driver;
    driver.then([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        seen << box->text() << box->defaultButton()->text();
        // Plain text keeps the markup in the client's name visible as written, instead of being
        // rendered.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        if (answer == u"enter")
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == u"escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (answer.endsWith(u"д"_s) || answer.endsWith(u"н"_s))
            ModalDriver::typeLater(box, answer);
        else
            ModalDriver::clickLater(box->findChild<QPushButton *>(answer));
    });
    f.form.BtnDeleteRecord()->click();
    QTRY_VERIFY(driver.finished());
    // Waits until the question has gone; the form itself may still be the active modal widget.
    QTRY_VERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &f.form);
    QCOMPARE(seen, (QStringList{u"Изтриване на клиента „<b>Офис</b> ст. 2“, телефон 0888000002? "
                                u"Лампата му излиза от наблюдение."_s,
                                u"&Не"_s}));
    QCOMPARE(dataRows(f.clients), deleted ? QStringList{u"1|A|0888000001"_s} : rows);
}

void TestClientsForm::typingOnOpeningGoesToTheName_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("a name") << u"Ivan"_s;
    QTest::newRow("a space") << u" "_s;
}

void TestClientsForm::typingOnOpeningGoesToTheName()
{
    QFETCH(QString, keys);
    Fixture f;
    const QStringList rows{u"1|A|0888000001"_s, u"2|B|0888000002"_s};
    fillRows(f.clients, rows);
    f.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    // When the window opens, the focus is on the name field.
    QCOMPARE(QApplication::focusWidget(), f.form.edName());
    QTest::keyClicks(QApplication::focusWidget(), keys);
    // A trailing space lands in the name too. The client rows stay the same and no question comes
    // up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.form.edName()->text(), keys + u' ');
    QCOMPARE(dataRows(f.clients), rows);
    QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &f.form);
}

void TestClientsForm::closingSavesAndRebuildKeepsMarks()
{
    Fixture f;
    fillRows(f.clients, {u"1|A|0888000001"_s, u"2|B|0888000002"_s});
    fillRows(f.devices, {u"1|A|0888000001|1700000000|"_s, u"2|B|0888000002||1700000100"_s});
    ModalDriver driver;
    // execute runs the form as the modal. This step sees both entry fields cleared, even though
    // edName was given text before the call, and then presses RzBitBtn1 to close the form.
    driver.then([&](QWidget *modal) {
        QCOMPARE(modal, static_cast<QWidget *>(&f.form));
        QCOMPARE(f.form.edPhone()->displayText(), u"0_________"_s);
        QVERIFY(f.form.edName()->text().isEmpty());
        ModalDriver::clickLater(f.form.RzBitBtn1());
    });
    f.form.edName()->setText(u"left over"_s);
    f.form.execute();
    QVERIFY(driver.finished());
    // After waitForSaves, the clients file exists and exactly one save reached the saver. The
    // device rows, with their empty fields, are kept as they were.
    f.tables.waitForSaves();
    QVERIFY(QFile::exists(f.clientsFile));
    QCOMPARE(f.saver.saves, 1);
    QCOMPARE(f.saver.savedRows,
             (QStringList{u"1|A|0888000001|1700000000|"_s, u"2|B|0888000002||1700000100"_s}));
}

void TestClientsForm::listCoversTheWindowsProperties()
{
    Fixture f;
    TranslationRegistry registry;
    f.form.registerTranslations(registry.list(u"ClientsForm"_s));
    // The message holders join the same registry, so the comparison covers them as well as the
    // form's own properties.
    f.messages.registerHolders(registry);
    QCOMPARE(TranslatableProperties::differences(registry, {u"ClientsForm"_s}), QStringList());

    TranslationList &list = registry.list(u"ClientsForm"_s);
    // Entries are addressed by their position in the list. A setter takes effect at once: here the
    // button caption, and then the grid header, with one line per column, so the third line,
    // "Phone", lands in column 2.
    list.entry(25)->setter(u"Activate"_s);
    list.entry(2)->setter(u"No.\r\nName\r\nPhone"_s);
    QCOMPARE(f.form.bRegister()->text(), u"Activate"_s);
    QCOMPARE(f.clients.cell(2, 0), u"Phone"_s);
    // apply(nullptr) brings back the built-in texts on the button, the header and the search
    // footer.
    registry.apply(nullptr);
    QCOMPARE(f.form.bRegister()->text(), u"&Активиране"_s);
    QCOMPARE(f.clients.cell(2, 0), u"Телефон"_s);
    QCOMPARE(f.form.searchFooter()->findNextCaption(), u"&Следващ"_s);
}

void TestClientsForm::longNameShowsWholeAsAHint()
{
    // The one window where operators tell lamps apart: a name its column cuts short is read
    // whole when pointed at.
    Fixture f;
    const QString name = u"Иван Петров Иванов, стълбище Б, етаж 7, апартамент 43, до асансьора"_s;
    fillRows(f.clients, {u"1|"_s + name + u"|0888000001"_s});
    // At 500 pixels wide the name column cuts this name short.
    f.form.resize(500, 400);
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    GridView *grid = f.form.ClientsGrid();
    // Clears any earlier tooltip so the check below sees only the one raised here.
    QToolTip::hideText();
    const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
    // A tooltip help event at the centre of the name cell, given in both viewport and global
    // coordinates, brings up the whole name formatted by plainToolTip.
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), plainToolTip(name));
    QToolTip::hideText();
}

QTEST_MAIN(TestClientsForm)
#include "tst_clientsform.moc"
