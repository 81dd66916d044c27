/*
 * Drives ContactImport against a real SQLite file and the real client tables. Each test writes a
 * database through the sqlite3 API and lets ImportTarget record which ClientImportTarget calls the
 * import makes. It then compares the Client table, the saved clients.dbt, the Device table and the
 * files left on disk. A successful import calls SetClientHeaders, SaveClients and LoadClient in
 * that order, writes imptemp.csv into the working directory and leaves the source database
 * untouched. A failing one throws VarnelError before any of those calls.
 */
#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "i18n/MessageCatalogue.h"
#include "registration/ClientTables.h"
#include "storage/ClientImportTarget.h"
#include "storage/ContactImport.h"
#include "storage/GridTableFile.h"
#include "supervision/ClientsFile.h"
#include "supervision/DeviceTableSaver.h"
#include "support/ManualClock.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QStringList>;

// The registration side of an import: the real Client and Device table operations, with the
// order of the calls recorded.
class ImportTarget : public ClientImportTarget, public DeviceTableSaver
{
public:
    // file and tables take references to members declared above them, and members are built in
    // declaration order. So clients, devices, problems, messages, reports and clock must stay
    // declared before file and tables.
    explicit ImportTarget(const QString &clientsFile)
        : file(clients, clientsFile, clock, reports)
        , tables(clients, devices, problems, messages, *this, file)
    {
    }

    Table clients{3};
    Table devices{5};
    Table problems{3};
    MessageCatalogue messages;
    OperatorChannel reports;
    ManualClock clock{1700000000};
    ClientsFile file;
    ClientTables tables;
    // Names of the overridden calls in the order the import made them; the tests check both that
    // order and, on failure, that the list is empty.
    QStringList calls;

    Table &clientTable() override { return clients; }
    void SetClientHeaders() override
    {
        calls.append(u"SetClientHeaders"_s);
        tables.SetClientHeaders();
    }
    void SaveClients() override
    {
        calls.append(u"SaveClients"_s);
        tables.SaveClients();
        // Waits for the save to finish, because savedClients then reads clients.dbt straight from
        // disk.
        tables.waitForSaves();
    }
    void LoadClient() override
    {
        calls.append(u"LoadClient"_s);
        tables.LoadClient();
    }
    // Left empty: no test here checks a saved Device table.
    void SaveStatusTable() override {}

    // Copies every column of each row from firstRow on. firstRow 0 includes the header row; 1
    // gives the data rows only.
    static Rows rowsOf(const Table &table, int firstRow)
    {
        Rows rows;
        for (int row = firstRow; row < table.rows(); ++row) {
            QStringList cells;
            for (int col = 0; col < table.cols(); ++col)
                cells.append(table.cell(col, row));
            rows.append(cells);
        }
        return rows;
    }
};

// Runs the statements in order against databaseFile, which sqlite3_open creates if it is missing.
// An SQLite error text becomes the failure message.
void execute(const QString &databaseFile, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(databaseFile).constData(), &db), SQLITE_OK);
    for (const QString &statement : statements) {
        char *error = nullptr;
        const int result =
            sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &error);
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        QVERIFY2(result == SQLITE_OK, qPrintable(text));
    }
    sqlite3_close(db);
}

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    // A missing or unreadable file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Clients from an earlier import, so that leftovers would show.
void fillEarlierClients(Table &clients)
{
    // Row 0 stays for the headers. Rows 1–3 get a number, "Old n" and a phone whose last two
    // digits are the row, so row 1 has 0899000001.
    clients.setRows(4);
    for (int row = 1; row < 4; ++row) {
        clients.setInt(0, row, row);
        clients.setCell(1, row, u"Old %1"_s.arg(row));
        clients.setCell(2, row, u"08990000%1"_s.arg(row, 2, 10, QLatin1Char('0')));
    }
}

} // namespace

class TestContactImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void importsContacts_data();
    void importsContacts();
    void reorderingImportKeepsMarksWithTheirPhones();
    void clientsAreSavedBeforeRenumbering();
    void failureChangesNothing_data();
    void failureChangesNothing();
    void unwritableWorkingDirectory();

private:
    // The Client table as "clients.dbt" holds it.
    Rows savedClients() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_clientsFile;
    QString m_database;
    QString m_workingDir;
};

void TestContactImport::init()
{
    // init runs before each test function, so each one gets a fresh folder; replacing the pointer
    // deletes the previous folder.
    m_dir = std::make_unique<QTemporaryDir>();
    m_database = m_dir->filePath(u"contacts.db"_s);
    QVERIFY(QDir().mkpath(m_dir->filePath(u"program"_s)));
    m_clientsFile = m_dir->filePath(u"program/clients.dbt"_s);
    m_workingDir = m_dir->filePath(u"work"_s);
    QVERIFY(QDir().mkpath(m_workingDir));
}

Rows TestContactImport::savedClients() const
{
    if (!QFile::exists(m_clientsFile))
        return {};
    // The header row is returned too, so a saved table has one row more than it has clients.
    Table saved(1);
    GridTableFile::load(saved, m_clientsFile);
    return ImportTarget::rowsOf(saved, 0);
}

void TestContactImport::importsContacts_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<Rows>("clients"); // data rows: number, name, phone
    QTest::addColumn<QStringList>("devicePhones");

    const QString create3 = u"CREATE TABLE contacts(id INTEGER, name TEXT, phone TEXT)"_s;
    QTest::newRow("two contacts")
        << QStringList{create3, u"INSERT INTO contacts VALUES(7, 'Ivan', '0888111222'),"
                                "(9, 'Мария', '0888333444')"_s}
        << Rows{{u"1"_s, u"Ivan"_s, u"0888111222"_s}, {u"2"_s, u"Мария"_s, u"0888333444"_s}}
        << QStringList{u"0888111222"_s, u"0888333444"_s};
    // A bare LF inside a name comes back as CR LF, as the third row shows. The comma and the
    // quotes pass through the CSV step unchanged.
    QTest::newRow("comma, quotes and line breaks in names")
        << QStringList{create3, u"INSERT INTO contacts VALUES(1, 'Petrov, \"Sons\"', '0888000001'),"
                                "(2, 'first line' || char(13, 10) || 'second', '0888000002'),"
                                "(3, 'bare' || char(10) || 'feed', '0888000003')"_s}
        << Rows{{u"1"_s, u"Petrov, \"Sons\""_s, u"0888000001"_s},
                {u"2"_s, u"first line\r\nsecond"_s, u"0888000002"_s},
                {u"3"_s, u"bare\r\nfeed"_s, u"0888000003"_s}}
        << QStringList{u"0888000001"_s, u"0888000002"_s, u"0888000003"_s};
    QTest::newRow("contact without phone gets no device")
        << QStringList{create3, u"INSERT INTO contacts VALUES(1, 'Ivan', '0888111222'),"
                                "(2, 'No Phone', '')"_s}
        << Rows{{u"1"_s, u"Ivan"_s, u"0888111222"_s}, {u"2"_s, u"No Phone"_s, QString()}}
        << QStringList{u"0888111222"_s};
    // Only the first three columns reach the Client table and clients.dbt.
    QTest::newRow("fourth column is dropped")
        << QStringList{u"CREATE TABLE contacts(id, name, phone, email)"_s,
                       u"INSERT INTO contacts VALUES(1, 'Ivan', '0888111222', 'i@x.bg')"_s}
        << Rows{{u"1"_s, u"Ivan"_s, u"0888111222"_s}} << QStringList{u"0888111222"_s};
    // Rows are renumbered by position, so the NULL and -3 ids become 1 and 2. Numbers read as
    // their text, and a NULL phone reads as empty, which leaves no device for that client.
    QTest::newRow("values of other kinds as text")
        << QStringList{u"CREATE TABLE contacts(id, name, phone)"_s,
                       u"INSERT INTO contacts VALUES(NULL, 42, NULL), (-3, 1.5, 888)"_s}
        << Rows{{u"1"_s, u"42"_s, QString()}, {u"2"_s, u"1.5"_s, u"888"_s}}
        << QStringList{u"888"_s};
    // With no phone column every phone is empty, so no phone from the earlier clients carries over
    // and no device appears.
    QTest::newRow("two columns leave no earlier phones")
        << QStringList{u"CREATE TABLE contacts(id, name)"_s,
                       u"INSERT INTO contacts VALUES(1, 'Ivan'), (2, 'Maria')"_s}
        << Rows{{u"1"_s, u"Ivan"_s, QString()}, {u"2"_s, u"Maria"_s, QString()}} << QStringList();
    // A dash is not a delimiter: each line is one field, and both name and phone come out empty.
    QTest::newRow("one column is not split on a dash")
        << QStringList{u"CREATE TABLE contacts(name)"_s,
                       u"INSERT INTO contacts VALUES('Ivan-Petrov'), ('Anna-Maria')"_s}
        << Rows{{u"1"_s, QString(), QString()}, {u"2"_s, QString(), QString()}} << QStringList();
    // A WAL database must be read without leaving companion files, which the folder listing at the
    // end checks.
    QTest::newRow("WAL-mode database")
        << QStringList{u"PRAGMA journal_mode=WAL"_s, create3,
                       u"INSERT INTO contacts VALUES(1, 'Ivan', '0888111222')"_s}
        << Rows{{u"1"_s, u"Ivan"_s, u"0888111222"_s}} << QStringList{u"0888111222"_s};
    // An empty contacts table still yields one numbered blank row.
    QTest::newRow("empty contacts")
        << QStringList{create3} << Rows{{u"1"_s, QString(), QString()}} << QStringList();
}

void TestContactImport::importsContacts()
{
    QFETCH(QStringList, statements);
    QFETCH(Rows, clients);
    QFETCH(QStringList, devicePhones);
    execute(m_database, statements);
    // Raw bytes taken before the import, to show afterwards that the database file was not
    // written.
    const QByteArray database = contents(m_database);

    ImportTarget target(m_clientsFile);
    fillEarlierClients(target.clients);
    // Called on tables directly, so it is not recorded in calls; it gives the Device table rows
    // from the earlier clients.
    target.tables.LoadClient();
    ContactImport(m_workingDir, target).importContacts(m_database);

    // Headers are reset, then the imported clients are saved, then reloaded, each exactly once.
    QCOMPARE(target.calls, (QStringList{u"SetClientHeaders"_s, u"SaveClients"_s, u"LoadClient"_s}));
    QCOMPARE(ImportTarget::rowsOf(target.clients, 0).first(),
             (QStringList{u"Ном."_s, u"Име"_s, u"Телефон"_s}));
    QCOMPARE(ImportTarget::rowsOf(target.clients, 1), clients);
    const Rows saved = savedClients();
    // One extra row for the header. Every saved row has exactly three cells, so a fourth source
    // column never reaches the file.
    QCOMPARE(saved.size(), clients.size() + 1);
    for (const QStringList &row : saved)
        QCOMPARE(row.size(), 3);

    QStringList phones;
    // Only devices with a phone count, so a client without one adds nothing here.
    for (int row = 1; row < target.devices.rows(); ++row) {
        if (!target.devices.cell(2, row).isEmpty())
            phones.append(target.devices.cell(2, row));
    }
    QCOMPARE(phones, devicePhones);

    // The intermediate CSV stays in the working directory and starts with the UTF-8 byte-order
    // mark.
    QVERIFY(contents(QDir(m_workingDir).filePath(u"imptemp.csv"_s)).startsWith("\xEF\xBB\xBF"));
    // Opened read-only: the operator's database is as it was, with nothing beside it.
    QCOMPARE(contents(m_database), database);
    // program and work are folders, so any journal or WAL file left beside the database would show
    // up in this list.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"contacts.db"_s});
}

void TestContactImport::reorderingImportKeepsMarksWithTheirPhones()
{
    execute(m_database, {u"CREATE TABLE contacts(id, name, phone)"_s,
                         u"INSERT INTO contacts VALUES(1, 'New', '0888000009'),"
                         "(2, 'Third', '0899000003'), (3, 'First', '0899000001')"_s});
    ImportTarget target(m_clientsFile);
    fillEarlierClients(target.clients);
    target.tables.LoadClient();
    // A low battery on the first lamp, a failed test on the third.
    target.devices.setCell(4, 1, u"1700000001"_s);
    target.devices.setCell(3, 3, u"1700000003"_s);

    ContactImport(m_workingDir, target).importContacts(m_database);

    // Marks move with the phone, not with the row. 0899000001 was row 1 and is now row 3, and its
    // column 4 mark goes with it. 0899000003 moves from row 3 to row 2 with its column 3 mark. The
    // new phone has no marks.
    const Rows devices = ImportTarget::rowsOf(target.devices, 1);
    QCOMPARE(devices, (Rows{{u"1"_s, u"New"_s, u"0888000009"_s, QString(), QString()},
                            {u"2"_s, u"Third"_s, u"0899000003"_s, u"1700000003"_s, QString()},
                            {u"3"_s, u"First"_s, u"0899000001"_s, QString(), u"1700000001"_s}}));
}

void TestContactImport::clientsAreSavedBeforeRenumbering()
{
    execute(m_database, {u"CREATE TABLE contacts(id, name, phone)"_s,
                         u"INSERT INTO contacts VALUES(70, 'Ivan', '0888111222'), "
                         "('A-9', 'Maria', '0888333444')"_s});
    ImportTarget target(m_clientsFile);
    ContactImport(m_workingDir, target).importContacts(m_database);
    const Rows saved = savedClients();
    // clients.dbt keeps the source ids 70 and A-9, while the Client table in memory is renumbered
    // afterwards, so its row 2 reads 2.
    QCOMPARE(saved.value(1).value(0), u"70"_s);
    QCOMPARE(saved.value(2).value(0), u"A-9"_s);
    QCOMPARE(target.clients.cell(0, 2), u"2"_s);
}

void TestContactImport::failureChangesNothing_data()
{
    QTest::addColumn<QStringList>("statements"); // empty: no database file at all
    QTest::addColumn<QByteArray>("fileBytes");   // a file that is not a database
    QTest::addColumn<QString>("message");

    // An empty statement list and no bytes leave no file at all, and the failed open must not
    // create one.
    QTest::newRow("missing file") << QStringList() << QByteArray()
                                  << u"unable to open database file"_s;
    QTest::newRow("no contacts table") << QStringList{u"CREATE TABLE people(id, name, phone)"_s}
                                       << QByteArray() << u"no such table: contacts"_s;
    // hex(zeroblob(65537)) is 131074 zeros, and replacing each "00" leaves 65537 x characters, one
    // more than 64 KiB, in row 2.
    QTest::newRow("oversized value")
        << QStringList{u"CREATE TABLE contacts(id, name, phone)"_s,
                       u"INSERT INTO contacts VALUES(1, 'Ivan', '0888111222')"_s,
                       u"INSERT INTO contacts VALUES(2, replace(hex(zeroblob(65537)), '00', 'x'), '1')"_s}
        << QByteArray()
        << u"Row 2, column \"name\" of the contacts holds more than 64 KiB; nothing was "
           u"imported."_s;
    // CSV text written raw at the database path; SQLite rejects it instead of reading it as
    // contacts.
    QTest::newRow("not a database")
        << QStringList() << QByteArray("id,name,phone\r\n1,Ivan,0888111222\r\n").repeated(40)
        << u"file is not a database"_s;
}

void TestContactImport::failureChangesNothing()
{
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, message);
    if (!statements.isEmpty())
        execute(m_database, statements);
    if (!fileBytes.isEmpty()) {
        QFile file(m_database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileBytes);
    }
    // Recorded so the last check shows that the failure neither created nor deleted the database
    // file.
    const bool existed = QFile::exists(m_database);

    ImportTarget target(m_clientsFile);
    fillEarlierClients(target.clients);
    const Rows before = ImportTarget::rowsOf(target.clients, 0);
    try {
        ContactImport(m_workingDir, target).importContacts(m_database);
        QFAIL("the import succeeded");
    } catch (const VarnelError &error) {
        QCOMPARE(error.message(), message);
    }
    // In each failing case the Client table, the call log, clients.dbt and imptemp.csv stay as
    // they were before the import.
    QCOMPARE(ImportTarget::rowsOf(target.clients, 0), before);
    QVERIFY(target.calls.isEmpty());
    QVERIFY(!QFile::exists(m_clientsFile));
    QVERIFY(!QFile::exists(QDir(m_workingDir).filePath(u"imptemp.csv"_s)));
    QCOMPARE(QFile::exists(m_database), existed);
}

void TestContactImport::unwritableWorkingDirectory()
{
    execute(m_database, {u"CREATE TABLE contacts(id, name, phone)"_s,
                         u"INSERT INTO contacts VALUES(1, 'Ivan', '0888111222')"_s});
    // A regular file where the working directory should be: nothing can be created in it.
    QFile blocker(m_dir->filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The working directory path names a regular file, so creating imptemp.csv inside it fails.
    const QString workingDir = m_dir->filePath(u"blocker"_s);

    ImportTarget target(m_clientsFile);
    fillEarlierClients(target.clients);
    const Rows before = ImportTarget::rowsOf(target.clients, 0);
    try {
        ContactImport(workingDir, target).importContacts(m_database);
        QFAIL("the import wrote into a missing directory");
    } catch (const VarnelError &error) {
        // Only the start of the message is compared; the text after it is not checked.
        QVERIFY2(error.message().startsWith(u"Cannot create file \"%1\". "_s.arg(
                     QDir(workingDir).filePath(u"imptemp.csv"_s))),
                 qPrintable(error.message()));
    }
    QCOMPARE(ImportTarget::rowsOf(target.clients, 0), before);
    // The error comes before any call on the target, so nothing was reset, saved or reloaded.
    QVERIFY(target.calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestContactImport)
#include "tst_contactimport.moc"
