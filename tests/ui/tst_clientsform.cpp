#include "support/ModalDriver.h"
#include "support/RegistrationFixture.h"

#include "ui/widgets/GridView.h"
#include "ui/widgets/SearchFooter.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"
#include "registration/ClientRegistration.h"
#include "ui/widgets/PhoneEdit.h"
#include "ui/TClientsForm.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// The client window over the real Client and Device tables and a real registration whose
// system tick counter moves on at every poll, so the wait takes a moment.
struct Fixture : RegistrationFixture
{
    Fixture()
        : registration(tables, sender, modem, messages, [this] { return ++counter; }, 5)
        , form(tables, registration)
    {
        tables.SetClientHeaders();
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
    void closingSavesAndRebuildKeepsMarks();
    void listCoversTheWindowsProperties();
};

void TestClientsForm::phoneFieldMask_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");
    QTest::newRow("untouched") << QString() << u"0         "_qs << false;
    QTest::newRow("partial") << u"12"_qs << u"012       "_qs << false;
    QTest::newRow("nine digits") << u"888123456"_qs << u"0888123456"_qs << true;
    QTest::newRow("all zeros") << u"000000000"_qs << u"0000000000"_qs << true;
    QTest::newRow("letters refused") << u"a1b2-3"_qs << u"0123      "_qs << false;
    QTest::newRow("extra digits dropped") << u"1234567890123"_qs << u"0123456789"_qs << true;
    QTest::newRow("markup refused") << u"<b>1</b>"_qs << u"01        "_qs << false;
}

void TestClientsForm::phoneFieldMask()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(bool, complete);
    PhoneEdit field;
    QCOMPARE(field.displayText(), u"0_________"_qs);
    typePhone(&field, keys);
    QCOMPARE(field.phoneText(), text);
    QCOMPARE(field.hasAcceptableInput(), complete);
    QCOMPARE(field.holdsInvalidInput(), !keys.isEmpty() && !complete);
}

void TestClientsForm::leavingAnIncompletePhone()
{
    Fixture f;
    f.form.show();
    PhoneEdit *phone = f.form.edPhone();
    typePhone(phone, u"888"_qs);

    // Another window taking the focus is not leaving the field.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(phone, &away);
    QTest::qWait(20);

    QStringList texts;
    ModalDriver driver;
    driver.thenErrorBox(&texts);
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(phone, &tab);
    QTRY_VERIFY(driver.finished());
    QCOMPARE(texts, (QStringList{PhoneEdit::kInvalidInput, u"1"_qs}));

    // Register is not attempted while the field holds the invalid entry.
    f.form.bRegister()->click();
    QVERIFY(f.sender.sent.isEmpty());

    // Escape abandons the change, and the window stays open.
    QTest::keyClick(phone, Qt::Key_Escape);
    QCOMPARE(phone->displayText(), u"0_________"_qs);
    QVERIFY(!phone->holdsInvalidInput());
    QTest::keyClick(phone, Qt::Key_Escape);
    QVERIFY(f.form.isVisible());
}

void TestClientsForm::failedCheckShowsTheHoldersText_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phoneKeys");
    QTest::addColumn<QString>("message");
    QTest::newRow("port closed, empty name")
        << false << QString() << QString() << u"Няма връзка с модема!"_qs;
    QTest::newRow("blank name") << true << u"   "_qs << u"888123456"_qs
                                << u"Името не може да бъде празно!"_qs;
    QTest::newRow("untouched phone")
        << true << u"Иван"_qs << QString() << u"Невалиден телефонен номер!"_qs;
    QTest::newRow("registered phone")
        << true << u"Иван"_qs << u"888000111"_qs << u"Телефонният номер съществува!"_qs;
}

void TestClientsForm::failedCheckShowsTheHoldersText()
{
    QFETCH(bool, portOpen);
    QFETCH(QString, name);
    QFETCH(QString, phoneKeys);
    QFETCH(QString, message);
    Fixture f;
    fillRows(f.clients, {u"1|Петър|0888000111"_qs});
    f.modem.setPortOpen(portOpen);
    f.form.show();
    f.form.edName()->setText(name);
    typePhone(f.form.edPhone(), phoneKeys);

    QStringList texts;
    ModalDriver driver;
    driver.thenErrorBox(&texts);
    f.form.bRegister()->click();
    QTRY_VERIFY(driver.finished());
    QCOMPARE(texts, (QStringList{message, u"1"_qs}));
    QVERIFY(f.sender.sent.isEmpty());
    QVERIFY(!f.registration.isWaiting());
}

void TestClientsForm::registrationWait_data()
{
    QTest::addColumn<QString>("operatorAction");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("clientRows");
    const QStringList registered{u"1|Иван <i>|0888123456"_qs};
    QTest::newRow("answered") << u"answer"_qs << QStringList() << registered;
    QTest::newRow("no answer") << u"wait"_qs
                               << QStringList{u"Неуспешна регистрация!"_qs, u"1"_qs}
                               << QStringList{u"||"_qs};
    QTest::newRow("cancelled") << u"cancel"_qs << QStringList() << QStringList{u"||"_qs};
}

void TestClientsForm::registrationWait()
{
    QFETCH(QString, operatorAction);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, clientRows);
    Fixture f;
    f.form.show();
    f.form.edName()->setText(u"Иван <i>"_qs);
    typePhone(f.form.edPhone(), u"888123456"_qs);

    QString caption;
    QString label;
    int lastValue = -1;
    QStringList texts;
    ModalDriver driver;
    driver.then([&](QWidget *modal) {
        auto *progress = qobject_cast<QProgressDialog *>(modal);
        QVERIFY(progress);
        caption = progress->windowTitle();
        label = progress->labelText();
        connect(&f.registration, &ClientRegistration::progressChanged, progress,
                [&](int value) { lastValue = value; });
        if (operatorAction == u"answer") {
            QString name;
            QVERIFY(f.registration.AddRegister(u"0888123456"_qs, name));
        } else if (operatorAction == u"cancel") {
            ModalDriver::clickLater(cancelButtonOf(progress));
        }
    });
    if (!messages.isEmpty())
        driver.thenErrorBox(&texts);
    f.form.bRegister()->click();
    QTRY_VERIFY(driver.finished());
    QVERIFY(!f.form.ActProgress());

    QCOMPARE(f.sender.sent, QStringList{u"SR#0888123456"_qs});
    QCOMPARE(caption, u"Активиране"_qs);
    QCOMPARE(label, u"Иван <i>"_qs);
    QCOMPARE(texts, messages);
    QCOMPARE(dataRows(f.clients), clientRows);
    QVERIFY(!f.registration.isWaiting());
    if (operatorAction == u"wait")
        QCOMPARE(lastValue, ClientRegistration::kBarEnd);
    if (operatorAction == u"cancel") {
        // The request stays pending: a late answer still registers the client.
        QString name;
        QVERIFY(f.registration.AddRegister(u"0888123456"_qs, name));
        QCOMPARE(dataRows(f.clients), QStringList{u"1|Иван <i>|0888123456"_qs});
    }
}

void TestClientsForm::enterRegistersFromTheEntryFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("registers");
    QTest::newRow("phone") << u"phone"_qs << true;
    QTest::newRow("name") << u"name"_qs << true;
    // Enter there finds the next match; it must not also send a registration.
    QTest::newRow("search field") << u"search"_qs << false;
}

void TestClientsForm::enterRegistersFromTheEntryFields()
{
    QFETCH(QString, field);
    QFETCH(bool, registers);
    Fixture f;
    f.form.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.form.edName()->setText(u"Иван"_qs);
    typePhone(f.form.edPhone(), u"888123456"_qs);
    QWidget *target = field == u"phone" ? static_cast<QWidget *>(f.form.edPhone())
                      : field == u"name" ? f.form.edName()
                                         : f.form.searchFooter()->searchEdit();
    target->setFocus();
    QCOMPARE(f.form.focusWidget(), target);

    ModalDriver driver;
    if (registers)
        driver.then([](QWidget *modal) { ModalDriver::clickLater(cancelButtonOf(modal)); });
    QTest::keyClick(target, Qt::Key_Return);
    QTRY_VERIFY(driver.finished());
    QCOMPARE(f.sender.sent,
             registers ? QStringList{u"SR#0888123456"_qs} : QStringList());
    QVERIFY(f.form.isVisible());
}

void TestClientsForm::deleteButtonAndItsFailure()
{
    Fixture f;
    fillRows(f.clients, {u"1|A|0888000001"_qs, u"2|B|0888000002"_qs, u"3|C|0888000003"_qs});
    f.form.show();
    f.clients.setCurrentRow(2);
    f.form.BtnDeleteRecord()->click();
    QCOMPARE(dataRows(f.clients), (QStringList{u"1|A|0888000001"_qs, u"2|C|0888000003"_qs}));
    QCOMPARE(f.saver.savedRows.size(), 2);

    f.saver.failing = true;
    QStringList texts;
    ModalDriver driver;
    driver.thenErrorBox(&texts);
    f.form.BtnDeleteRecord()->click();
    QTRY_VERIFY(driver.finished());
    QCOMPARE(texts,
             (QStringList{u"Cannot create file \"Devices.bin\". Access denied"_qs, u"1"_qs}));
}

void TestClientsForm::closingSavesAndRebuildKeepsMarks()
{
    Fixture f;
    fillRows(f.clients, {u"1|A|0888000001"_qs, u"2|B|0888000002"_qs});
    fillRows(f.devices, {u"1|A|0888000001|1700000000|"_qs, u"2|B|0888000002||1700000100"_qs});
    ModalDriver driver;
    driver.then([&](QWidget *modal) {
        QCOMPARE(modal, static_cast<QWidget *>(&f.form));
        QCOMPARE(f.form.edPhone()->displayText(), u"0_________"_qs);
        QVERIFY(f.form.edName()->text().isEmpty());
        ModalDriver::clickLater(f.form.RzBitBtn1());
    });
    f.form.edName()->setText(u"left over"_qs);
    f.form.execute();
    QVERIFY(driver.finished());
    QVERIFY(QFile::exists(f.clientsFile));
    QCOMPARE(f.saver.saves, 1);
    QCOMPARE(f.saver.savedRows, (QStringList{u"1|A|0888000001|1700000000|"_qs,
                                             u"2|B|0888000002||1700000100"_qs}));
}

void TestClientsForm::listCoversTheWindowsProperties()
{
    Fixture f;
    TranslationRegistry registry;
    f.form.registerTranslations(registry.list(u"ClientsForm"_qs));
    f.messages.registerHolders(registry);
    QCOMPARE(TranslatableProperties::differences(registry, {u"ClientsForm"_qs}), QStringList());

    TranslationList &list = registry.list(u"ClientsForm"_qs);
    list.entry(25)->setter(u"Activate"_qs);
    list.entry(2)->setter(u"No.\r\nName\r\nPhone"_qs);
    QCOMPARE(f.form.bRegister()->text(), u"Activate"_qs);
    QCOMPARE(f.clients.cell(2, 0), u"Phone"_qs);
    registry.apply(nullptr);
    QCOMPARE(f.form.bRegister()->text(), u"Активиране"_qs);
    QCOMPARE(f.clients.cell(2, 0), u"Телефон"_qs);
    QCOMPARE(f.form.searchFooter()->findNextCaption(), u"Следващ"_qs);
}

QTEST_MAIN(TestClientsForm)
#include "tst_clientsform.moc"
