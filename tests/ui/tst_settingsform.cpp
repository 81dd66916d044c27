/*
 * Tests the settings window end to end over real settings, a settings file, a clients file, backup
 * and contact import, all inside a temporary directory. Fixture wires these together.
 * SettingsCommand::openSettings shows the form modally, and a ModalDriver carries out the
 * operator's queued steps as each modal window appears. RUN_COMMAND fails the test when a queued
 * step never ran. Messages reported through OperatorChannel are shown in an ErrorBox over the
 * active modal window, and the tests collect their texts. Afterwards the tests check the applied
 * settings, the written ini file, the imported tables, the restored file, the open dialog's name
 * filters and the window's translation list.
 */
#include "support/ModalDriver.h"

#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "config/Settings.h"
#include "config/SettingsCommand.h"
#include "config/SettingsFile.h"
#include "config/SettingsPanel.h"
#include "console/WindowCommands.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"
#include "modem/PortSwitch.h"
#include "registration/ClientTables.h"
#include "storage/Backup.h"
#include "storage/ContactImport.h"
#include "storage/OpenDialogFilter.h"
#include "supervision/ClientsFile.h"
#include "supervision/DeviceTableSaver.h"
#include "support/ManualClock.h"
#include "ui/ErrorBox.h"
#include "ui/TArchiveForm.h"
#include "ui/TSettingsForm.h"
#include "ui/widgets/GridView.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The console's port: it stays closed, and no port chosen is present.
class ClosedPort : public PortSwitch
{
public:
    // No port number is ever present, so applying a new port must not reopen it;
    // portOpenCloseCalls counts any attempt.
    bool isOpen() const override { return false; }
    bool PortPresent(int) const override { return false; }
    void setComNumber(int) override {}
    void PortOpenClose() override { ++portOpenCloseCalls; }

    int portOpenCloseCalls = 0;
};

// The console's side of the window's commands, carried out on the real backup and import,
// with failures reported as the console reports them.
class DirectCommands : public SettingsWindowCommands
{
public:
    // Holds references only; Fixture declares backup, import and operatorChannel before commands,
    // so they outlive it.
    DirectCommands(Backup &backup, ContactImport &import, OperatorChannel &operatorChannel)
        : m_backup(backup)
        , m_import(import)
        , m_operator(operatorChannel)
    {
    }

    void backUpNow() override
    {
        // The failure tests rely on errors thrown in these calls reaching the operator as an error
        // box, which the Fixture shows.
        m_operator.guarded([this] { Backup::write(m_backup.takeSnapshot()); });
    }
    void restoreBackup(const QString &archiveName) override
    {
        m_operator.guarded([&] { m_backup.restore(archiveName); });
    }
    void importContacts(const QString &databaseFile) override
    {
        m_operator.guarded([&] { m_import.importContacts(databaseFile); });
    }

private:
    Backup &m_backup;
    ContactImport &m_import;
    OperatorChannel &m_operator;
};

class NoSaver : public DeviceTableSaver
{
public:
    // Status table saves do nothing here; only the clients file is written to disk.
    void SaveStatusTable() override {}
};

// The settings window over real settings, files, backup and import in a temporary program
// directory, with the ports given.
struct Fixture
{
    // The port lister reads portError and portList on each call, so a test may change either
    // before the list is fetched again.
    explicit Fixture(QStringList ports = {})
        : panel(settings,
                [this] {
                    // A non-empty portError makes fetching the port list throw.
                    if (!portError.isEmpty())
                        throw VarnelError(portError);
                    return portList;
                })
        , file(SettingsFile::fileNameFor(dir.path(), u"varnel"_s), clock)
        , command(port, file, settings,
                  [this] {
                      // The operator's steps run while the window waits here; only the test
                      // waits for it.
                      if (form.execute())
                          command.settingsAccepted();
                  })
        , clientsFile(clients, dir.filePath(u"clients.dbt"_s), clock, operatorChannel)
        , tables(clients, devices, problems, messages, saver, clientsFile)
        , backup(dir.path(), clock)
        , import(dir.path(), tables)
        , commands(backup, import, operatorChannel)
        , archive(backup.archiveFolder())
        , form(settings, panel, commands, operatorChannel, archive)
        , portList(std::move(ports))
    {
        // Shown as the console's windows show the operator's messages.
        QObject::connect(&operatorChannel, &OperatorChannel::reported, &form,
                         [this](const QString &message) {
                             // The box goes over whichever modal window is up, such as the file
                             // dialog or the archive window, or over the form when none is.
                             QWidget *modal = QApplication::activeModalWidget();
                             ErrorBox::show(modal ? modal : &form, message);
                         });
        // The client tables get their header rows before any test touches them.
        tables.SetClientHeaders();
    }

    // Declared first, so its path exists before the files, backup and import are built from it.
    QTemporaryDir dir;
    // A fixed clock, so the backup names the tests check are always the same.
    ManualClock clock{1'700'000'000};
    Settings settings;
    SettingsPanel panel;
    ClosedPort port;
    SettingsFile file;
    SettingsCommand command;
    Table clients{3};
    Table devices{5};
    Table problems{4};
    MessageCatalogue messages;
    NoSaver saver;
    ClientsFile clientsFile;
    ClientTables tables;
    Backup backup;
    ContactImport import;
    OperatorChannel operatorChannel;
    DirectCommands commands;
    TArchiveForm archive;
    TSettingsForm form;
    QStringList portList;
    // Empty means fetching the port list succeeds.
    QString portError;
};

// Creates or opens the SQLite file and runs each statement in turn, failing the test on any error.
void writeContacts(const QString &databaseFile, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(databaseFile).constData(), &db), SQLITE_OK);
    for (const QString &statement : statements)
        QCOMPARE(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr),
                 SQLITE_OK);
    sqlite3_close(db);
}

// Types the file's path, as the operator would; the dialog's directory listing may still be
// loading, which a selection made through it would wait for.
void chooseFile(QFileDialog *dialog, const QString &path)
{
    // Looks up Qt's own line edit for the file name inside the dialog and fails the test when it
    // is absent.
    auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
    QVERIFY(name);
    name->setText(path);
}

// Runs the settings command with the operator's steps; fails when a step never ran.
#define RUN_COMMAND(fixture, driver)                                                               \
    do {                                                                                           \
        (fixture).command.openSettings();                                                          \
        QTRY_VERIFY2((driver).finished(), "a modal window the operator expected never came up");   \
    } while (false)

} // namespace

class TestSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void okAppliesAndSavesCancelDoesNot_data();
    void okAppliesAndSavesCancelDoesNot();
    void refreshKeepsThePortText();
    void portListFailureEndsTheCommand();
    void importThroughTheOpenDialog();
    void failedImportShowsTheDatabaseError();
    void cancelledOpenDialogImportsNothing();
    void backupAndRestoreButtons();
    void nameFilters_data();
    void nameFilters();
    void listCoversTheWindowsProperties();
};

void TestSettingsForm::okAppliesAndSavesCancelDoesNot_data()
{
    // key: 0 clicks the button, otherwise that key is pressed in the period field.
    QTest::addColumn<bool>("ok");
    // 0 means the chosen button is clicked.
    QTest::addColumn<int>("key");
    QTest::newRow("Потвърди") << true << 0;
    QTest::newRow("Откажи") << false << 0;
    QTest::newRow("Enter") << true << int(Qt::Key_Return);
    QTest::newRow("Enter, keypad") << true << int(Qt::Key_Enter);
    QTest::newRow("Escape") << false << int(Qt::Key_Escape);
}

void TestSettingsForm::okAppliesAndSavesCancelDoesNot()
{
    QFETCH(bool, ok);
    QFETCH(int, key);
    // COM13 comes first, so a match on "COM3" inside "(COM13)" would pick the wrong entry.
    Fixture f({u"USB Serial (COM13)"_s, u"Serial (COM3)"_s});
    f.settings.comNumber = 3;
    f.settings.setSupervisionTime(400); // out of range: shows as 300

    QString shownPort;
    int shownPeriod = 0;
    QString shownSite;
    ModalDriver driver;
    // The first step runs once the settings window is up; it records what the window shows before
    // changing anything.
    driver.then([&](QWidget *) {
        shownPort = f.form.cbPort()->currentText();
        shownPeriod = f.form.edSupervision()->value();
        // Text and placeholder are joined with '|', so one comparison shows the field is empty and
        // the host name is the placeholder.
        shownSite = f.form.edSite()->text() + u'|' + f.form.edSite()->placeholderText();
        // Typed: the text of one key event, as an input method gives it.
        QTest::sendKeyEvent(QTest::Click, f.form.edSite(), Qt::Key_unknown, u"Склад 3"_s,
                            Qt::NoModifier);
        // Index 0 is COM13, which ClosedPort reports as not present.
        f.form.cbPort()->setCurrentIndex(0);
        f.form.edSupervision()->setValue(20);
        f.form.cbSupervision()->setChecked(false);
        if (key == 0) {
            ModalDriver::clickLater(ok ? f.form.BtnOK1() : f.form.BtnCancel1());
            return;
        }
        // The key goes to the period field only after the step returns, so Return, Enter and
        // Escape are handled by the open window.
        f.form.edSupervision()->setFocus();
        QTimer::singleShot(0, &f.form,
                           [&f, key] { QTest::keyClick(f.form.edSupervision(), Qt::Key(key)); });
    });
    RUN_COMMAND(f, driver);

    // "(COM3)" is not found inside "(COM13)".
    QCOMPARE(shownPort, u"Serial (COM3)"_s);
    QCOMPARE(shownPeriod, 300);
    // No name given yet: the host name stands in.
    QCOMPARE(shownSite, u'|' + QSysInfo::machineHostName());
    const QString iniFile = SettingsFile::fileNameFor(f.dir.path(), u"varnel"_s);
    if (ok) {
        // The number is taken from "(COM13)".
        QCOMPARE(f.settings.comNumber, quint16(13));
        Settings saved;
        f.file.ReadParams(saved);
        QCOMPARE(saved.comNumber, quint16(13));
        QCOMPARE(saved.supervisionTime(), 20.0);
        QCOMPARE(saved.supervision, false);
        QCOMPARE(saved.siteName(), u"Склад 3"_s);
    } else {
        QCOMPARE(f.settings.comNumber, quint16(3));
        // Cancelling writes no ini file at all.
        QVERIFY(!QFile::exists(iniFile));
    }
    // Neither path tries to open the port, since ClosedPort reports port 13 as not present.
    QCOMPARE(f.port.portOpenCloseCalls, 0); // port 13 is not present
}

void TestSettingsForm::refreshKeepsThePortText()
{
    Fixture f({u"Serial (COM1)"_s});
    f.settings.comNumber = 1;
    QStringList listed;
    ModalDriver driver;
    driver.then([&](QWidget *) {
        // The typed text is not in any list; refreshing must keep it in the edit field.
        f.form.cbPort()->setEditText(u"Typed (COM5)"_s);
        f.portList = {u"Serial (COM1)"_s, u"Other (COM2)"_s};
        // The list is changed first, so this refresh fetches the new two-entry list.
        f.form.RzBitBtn1()->click();
        for (int i = 0; i < f.form.cbPort()->count(); ++i)
            listed << f.form.cbPort()->itemText(i);
        ModalDriver::clickLater(f.form.BtnOK1());
    });
    RUN_COMMAND(f, driver);
    QCOMPARE(listed, f.portList);
    // OK takes the port from the kept text: "Typed (COM5)" gives 5.
    QCOMPARE(f.settings.comNumber, quint16(5));
}

void TestSettingsForm::portListFailureEndsTheCommand()
{
    Fixture f;
    f.portError = u"The device is not ready."_s;
    QStringList texts;
    ModalDriver driver;
    // The port list throws before the window shows, so the only modal window is the error box,
    // whose texts are collected.
    driver.thenErrorBox(&texts);
    RUN_COMMAND(f, driver);
    QCOMPARE(texts, (QStringList{f.portError, u"1"_s}));
    // Fetching the list failed, so the window never showed and no ini file was written.
    QVERIFY(!f.form.isVisible());
    QVERIFY(!QFile::exists(SettingsFile::fileNameFor(f.dir.path(), u"varnel"_s)));
}

void TestSettingsForm::importThroughTheOpenDialog()
{
    Fixture f;
    const QString db = f.dir.filePath(u"contacts.db"_s);
    // One contact with a comma and quotes in its name, one with markup and no phone; both must
    // come through unchanged.
    writeContacts(db,
                  {u"CREATE TABLE contacts (id INTEGER, name TEXT, phone TEXT, note TEXT)"_s,
                   u"INSERT INTO contacts VALUES (7, 'Иван, \"Сградата\"', '0888123456', 'x')"_s,
                   u"INSERT INTO contacts VALUES (9, '<b>Склад</b>', '', 'y')"_s});
    QStringList filters;
    QStringList chosen;
    ModalDriver driver;
    // The steps are: Import in the settings window, then the file dialog, then Cancel. The import
    // takes effect without OK.
    driver.then([&](QWidget *) { ModalDriver::clickLater(f.form.bImport()); });
    driver.then([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        chooseFile(dialog, db);
        chosen = dialog->selectedFiles();
        // Calls QDialog::accept directly, which closes the dialog as accepted without running
        // QFileDialog's own accept.
        dialog->QDialog::accept();
    });
    driver.then([&](QWidget *) { ModalDriver::clickLater(f.form.BtnCancel1()); });
    RUN_COMMAND(f, driver);

    QCOMPARE(chosen, QStringList{db});
    QCOMPARE(filters, (QStringList{u"SQL Data base(*.db)"_s, u"All files(*.*)"_s}));
    QCOMPARE(f.clients.rows(), 3);
    QCOMPARE(f.clients.cols(), 3);
    QCOMPARE(f.clients.cell(1, 1), u"Иван, \"Сградата\""_s);
    QCOMPARE(f.clients.cell(2, 1), u"0888123456"_s);
    // Column 0 of the second contact holds "2", not its database id 9.
    QCOMPARE(f.clients.cell(0, 2), u"2"_s);
    QCOMPARE(f.clients.cell(1, 2), u"<b>Склад</b>"_s);
    // Only the contact with a phone becomes a device.
    QCOMPARE(f.devices.rows(), 2);
    QCOMPARE(f.devices.cell(2, 1), u"0888123456"_s);
    // Waits for the table saves before checking the files they write.
    f.tables.waitForSaves();
    QVERIFY(QFile::exists(f.dir.filePath(u"clients.dbt"_s)));
    // The temporary CSV is left in the directory after a successful import.
    QVERIFY(QFile::exists(f.dir.filePath(u"imptemp.csv"_s)));
}

void TestSettingsForm::failedImportShowsTheDatabaseError()
{
    Fixture f;
    const QString db = f.dir.filePath(u"empty.db"_s);
    // The database has no contacts table; the error text must name it.
    writeContacts(db, {u"CREATE TABLE other (a TEXT)"_s});
    // A marker cell proves that a failed import leaves the client table as it was.
    f.clients.setCell(1, 1, u"Keep"_s);
    QStringList texts;
    ModalDriver driver;
    driver.then([&](QWidget *) { ModalDriver::clickLater(f.form.bImport()); });
    driver.then([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        chooseFile(dialog, db);
        dialog->QDialog::accept();
    });
    driver.thenErrorBox(&texts);
    driver.then([&](QWidget *) { ModalDriver::clickLater(f.form.BtnCancel1()); });
    RUN_COMMAND(f, driver);

    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].contains(u"contacts"_s), qPrintable(texts[0]));
    QCOMPARE(texts[1], u"1"_s);
    QCOMPARE(f.clients.cell(1, 1), u"Keep"_s);
    // A failed import leaves no temporary CSV behind.
    QVERIFY(!QFile::exists(f.dir.filePath(u"imptemp.csv"_s)));
}

void TestSettingsForm::cancelledOpenDialogImportsNothing()
{
    Fixture f;
    f.clients.setCell(1, 1, u"Keep"_s);
    ModalDriver driver;
    driver.then([&](QWidget *) { ModalDriver::clickLater(f.form.bImport()); });
    // Rejecting the file dialog must import nothing.
    driver.then([&](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    driver.then([&](QWidget *) { ModalDriver::clickLater(f.form.BtnCancel1()); });
    RUN_COMMAND(f, driver);
    QCOMPARE(f.clients.cell(1, 1), u"Keep"_s);
    QVERIFY(!QFile::exists(f.dir.filePath(u"imptemp.csv"_s)));
    // Not even the clients file is written.
    QVERIFY(!QFile::exists(f.dir.filePath(u"clients.dbt"_s)));
}

void TestSettingsForm::backupAndRestoreButtons()
{
    Fixture f;
    const QString clientsFile = f.dir.filePath(u"clients.dbt"_s);
    // Writes a clients file to back up and keeps a copy for the final comparison.
    f.tables.SaveClients();
    f.tables.waitForSaves();
    QFile::copy(clientsFile, clientsFile + u".orig"_s);

    QStringList texts;
    ModalDriver driver;
    driver.then([&](QWidget *) {
        // A direct click: the backup is expected to succeed without bringing up a modal window.
        f.form.BackupBtn()->click();
        // A different file on disk, which the restore puts back.
        QFile::remove(clientsFile);
        QFile changed(clientsFile);
        QVERIFY(changed.open(QIODevice::WriteOnly));
        changed.write("changed");
        changed.close();
        ModalDriver::clickLater(f.form.RestoreBtn());
    });
    driver.then([&](QWidget *modal) {
        // Restore brings up the archive window modally; row 1 lists the backup just made, named
        // from the fixed clock.
        QCOMPARE(modal, static_cast<QWidget *>(&f.archive));
        QCOMPARE(f.archive.table().cell(1, 1), u"14.11.2023  22:13"_s);
        // A double click on the row chooses that archive to restore.
        emit f.archive.ArchiveGrid()->dblClickCell(1, 1);
    });
    driver.then([&](QWidget *) {
        // An archive folder that cannot be written: the backup reports the ZIP layer's error.
        QDir(f.backup.archiveFolder()).removeRecursively();
        QFile blocker(f.backup.archiveFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ModalDriver::clickLater(f.form.BackupBtn());
    });
    driver.thenErrorBox(&texts);
    driver.then([&](QWidget *) { ModalDriver::clickLater(f.form.BtnCancel1()); });
    RUN_COMMAND(f, driver);

    QFile restored(clientsFile);
    QVERIFY(restored.open(QIODevice::ReadOnly));
    QFile original(clientsFile + u".orig"_s);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(restored.readAll(), original.readAll());
    QCOMPARE(texts.size(), 2);
    // The error names the archive file the backup tried to write.
    QVERIFY2(texts[0].contains(u"20231114_2213.zip"_s), qPrintable(texts[0]));
}

void TestSettingsForm::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // Description and mask alternate; the trailing space after "All files(*.*)" is dropped.
    QTest::newRow("built-in") << u"SQL Data base(*.db)|*.db|All files(*.*) |*.*"_s
                              << QStringList{u"SQL Data base(*.db)"_s, u"All files(*.*)"_s};
    // A description without its masks gets them appended in parentheses, with ';' turned into
    // spaces.
    QTest::newRow("masks not named")
        << u"Databases|*.db;*.sqlite"_s << QStringList{u"Databases (*.db *.sqlite)"_s};
    // A trailing description with no mask is dropped.
    QTest::newRow("odd part dropped") << u"A (*.a)|*.a|B"_s << QStringList{u"A (*.a)"_s};
    // A pair whose mask is empty is dropped, leaving no filter.
    QTest::newRow("empty mask dropped") << u"A|"_s << QStringList();
}

void TestSettingsForm::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(OpenDialogFilter::nameFilters(filter), expected);
}

void TestSettingsForm::listCoversTheWindowsProperties()
{
    Fixture f;
    TranslationRegistry registry;
    // No differences means the registered list covers every translatable property of the window.
    f.form.registerTranslations(registry.list(u"SettingsForm"_s));
    QCOMPARE(TranslatableProperties::differences(registry, {u"SettingsForm"_s}), QStringList());

    // A language file's filter reaches the open dialog; the built-in one comes back.
    TranslationList &list = registry.list(u"SettingsForm"_s);
    // As the checks below show, entry 15 sets the import filter and entry 2 the backup-days label.
    list.entry(15)->setter(u"Data (*.db)|*.db"_s);
    list.entry(2)->setter(u"<b>days</b>"_s);
    QCOMPARE(f.form.ImportDBDialog()->nameFilters(), QStringList{u"Data (*.db)"_s});
    QCOMPARE(f.form.lBackupDay()->text(), u"<b>days</b>"_s);
    QCOMPARE(f.form.lBackupDay()->textFormat(), Qt::PlainText);
    // apply(nullptr) brings back the built-in texts, as the three checks below show.
    registry.apply(nullptr);
    QCOMPARE(f.form.importFilter(), u"SQL Data base(*.db)|*.db|All files(*.*) |*.*"_s);
    QCOMPARE(f.form.lBackupDay()->text(), u"дни (1-10)"_s);
    QCOMPARE(f.form.BtnOK1()->text(), u"&Потвърди"_s);
}

QTEST_MAIN(TestSettingsForm)
#include "tst_settingsform.moc"
