#include "common/Table.h"
#include "common/VarnelError.h"
#include "i18n/MessageCatalogue.h"
#include "registration/ClientTables.h"
#include "supervision/DeviceTableSaver.h"
#include "storage/ClientImportTarget.h"
#include "storage/ContactImport.h"
#include "storage/GridTableFile.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Rows = QList<QStringList>;

// The registration side of an import: the real Client and Device table operations, with the
// order of the calls recorded.
class ImportTarget : public ClientImportTarget, public DeviceTableSaver
{
public:
    explicit ImportTarget(const QString &clientsFile)
        : tables(clients, devices, problems, messages, *this, clientsFile)
    {
    }

    Table clients{3};
    Table devices{5};
    Table problems{3};
    MessageCatalogue messages;
    ClientTables tables;
    QStringList calls;

    Table &clientTable() override { return clients; }
    void SetClientHeaders() override
    {
        calls.append(QStringLiteral("SetClientHeaders"));
        tables.SetClientHeaders();
    }
    void SaveClients() override
    {
        calls.append(QStringLiteral("SaveClients"));
        tables.SaveClients();
    }
    void LoadClient() override
    {
        calls.append(QStringLiteral("LoadClient"));
        tables.LoadClient();
    }
    void SaveStatusTable() override {}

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

void execute(const QString &databaseFile, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(databaseFile).constData(), &db), SQLITE_OK);
    for (const QString &statement : statements) {
        char *error = nullptr;
        const int result = sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr,
                                        &error);
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        QVERIFY2(result == SQLITE_OK, qPrintable(text));
    }
    sqlite3_close(db);
}

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Clients from an earlier import, so that leftovers would show.
void fillEarlierClients(Table &clients)
{
    clients.setRows(4);
    for (int row = 1; row < 4; ++row) {
        clients.setInt(0, row, row);
        clients.setCell(1, row, QStringLiteral("Old %1").arg(row));
        clients.setCell(2, row, QStringLiteral("08990000%1").arg(row, 2, 10, QLatin1Char('0')));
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
    m_dir = std::make_unique<QTemporaryDir>();
    m_database = m_dir->filePath(QStringLiteral("contacts.db"));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("program"))));
    m_clientsFile = m_dir->filePath(QStringLiteral("program/clients.dbt"));
    m_workingDir = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(m_workingDir));
}

Rows TestContactImport::savedClients() const
{
    if (!QFile::exists(m_clientsFile))
        return {};
    Table saved(1);
    GridTableFile::load(saved, m_clientsFile);
    return ImportTarget::rowsOf(saved, 0);
}

void TestContactImport::importsContacts_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<Rows>("clients");   // data rows: number, name, phone
    QTest::addColumn<QStringList>("devicePhones");

    const QString create3 =
        QStringLiteral("CREATE TABLE contacts(id INTEGER, name TEXT, phone TEXT)");
    QTest::newRow("two contacts")
        << QStringList{create3,
                       QStringLiteral("INSERT INTO contacts VALUES(7, 'Ivan', '0888111222'),"
                                      "(9, 'Мария', '0888333444')")}
        << Rows{{QStringLiteral("1"), QStringLiteral("Ivan"), QStringLiteral("0888111222")},
                {QStringLiteral("2"), QStringLiteral("Мария"), QStringLiteral("0888333444")}}
        << QStringList{QStringLiteral("0888111222"), QStringLiteral("0888333444")};
    QTest::newRow("comma, quotes and line breaks in names")
        << QStringList{create3,
                       QStringLiteral("INSERT INTO contacts VALUES(1, 'Petrov, \"Sons\"', '0888000001'),"
                                      "(2, 'first line' || char(13, 10) || 'second', '0888000002'),"
                                      "(3, 'bare' || char(10) || 'feed', '0888000003')")}
        << Rows{{QStringLiteral("1"), QStringLiteral("Petrov, \"Sons\""), QStringLiteral("0888000001")},
                {QStringLiteral("2"), QStringLiteral("first line\r\nsecond"),
                 QStringLiteral("0888000002")},
                {QStringLiteral("3"), QStringLiteral("bare\r\nfeed"), QStringLiteral("0888000003")}}
        << QStringList{QStringLiteral("0888000001"), QStringLiteral("0888000002"),
                       QStringLiteral("0888000003")};
    QTest::newRow("contact without phone gets no device")
        << QStringList{create3,
                       QStringLiteral("INSERT INTO contacts VALUES(1, 'Ivan', '0888111222'),"
                                      "(2, 'No Phone', '')")}
        << Rows{{QStringLiteral("1"), QStringLiteral("Ivan"), QStringLiteral("0888111222")},
                {QStringLiteral("2"), QStringLiteral("No Phone"), QString()}}
        << QStringList{QStringLiteral("0888111222")};
    QTest::newRow("fourth column is dropped")
        << QStringList{QStringLiteral("CREATE TABLE contacts(id, name, phone, email)"),
                       QStringLiteral("INSERT INTO contacts VALUES(1, 'Ivan', '0888111222', 'i@x.bg')")}
        << Rows{{QStringLiteral("1"), QStringLiteral("Ivan"), QStringLiteral("0888111222")}}
        << QStringList{QStringLiteral("0888111222")};
    QTest::newRow("values of other kinds as text")
        << QStringList{QStringLiteral("CREATE TABLE contacts(id, name, phone)"),
                       QStringLiteral("INSERT INTO contacts VALUES(NULL, 42, NULL), (-3, 1.5, 888)")}
        << Rows{{QStringLiteral("1"), QStringLiteral("42"), QString()},
                {QStringLiteral("2"), QStringLiteral("1.5"), QStringLiteral("888")}}
        << QStringList{QStringLiteral("888")};
    QTest::newRow("two columns leave no earlier phones")
        << QStringList{QStringLiteral("CREATE TABLE contacts(id, name)"),
                       QStringLiteral("INSERT INTO contacts VALUES(1, 'Ivan'), (2, 'Maria')")}
        << Rows{{QStringLiteral("1"), QStringLiteral("Ivan"), QString()},
                {QStringLiteral("2"), QStringLiteral("Maria"), QString()}}
        << QStringList();
    QTest::newRow("one column is not split on a dash")
        << QStringList{QStringLiteral("CREATE TABLE contacts(name)"),
                       QStringLiteral("INSERT INTO contacts VALUES('Ivan-Petrov'), ('Anna-Maria')")}
        << Rows{{QStringLiteral("1"), QString(), QString()},
                {QStringLiteral("2"), QString(), QString()}}
        << QStringList();
    QTest::newRow("WAL-mode database")
        << QStringList{QStringLiteral("PRAGMA journal_mode=WAL"), create3,
                       QStringLiteral("INSERT INTO contacts VALUES(1, 'Ivan', '0888111222')")}
        << Rows{{QStringLiteral("1"), QStringLiteral("Ivan"), QStringLiteral("0888111222")}}
        << QStringList{QStringLiteral("0888111222")};
    QTest::newRow("empty contacts")
        << QStringList{create3} << Rows{{QStringLiteral("1"), QString(), QString()}}
        << QStringList();
}

void TestContactImport::importsContacts()
{
    QFETCH(QStringList, statements);
    QFETCH(Rows, clients);
    QFETCH(QStringList, devicePhones);
    execute(m_database, statements);
    const QByteArray database = contents(m_database);

    ImportTarget target(m_clientsFile);
    fillEarlierClients(target.clients);
    target.tables.LoadClient();
    ContactImport(m_workingDir, target).importContacts(m_database);

    QCOMPARE(target.calls, (QStringList{QStringLiteral("SetClientHeaders"),
                                        QStringLiteral("SaveClients"),
                                        QStringLiteral("LoadClient")}));
    QCOMPARE(ImportTarget::rowsOf(target.clients, 0).first(),
             (QStringList{QStringLiteral("Ном."), QStringLiteral("Име"), QStringLiteral("Телефон")}));
    QCOMPARE(ImportTarget::rowsOf(target.clients, 1), clients);
    const Rows saved = savedClients();
    QCOMPARE(saved.size(), clients.size() + 1);
    for (const QStringList &row : saved)
        QCOMPARE(row.size(), 3);

    QStringList phones;
    for (int row = 1; row < target.devices.rows(); ++row) {
        if (!target.devices.cell(2, row).isEmpty())
            phones.append(target.devices.cell(2, row));
    }
    QCOMPARE(phones, devicePhones);

    QVERIFY(contents(QDir(m_workingDir).filePath(QStringLiteral("imptemp.csv")))
                .startsWith("\xEF\xBB\xBF"));
    // Opened read-only: the operator's database is as it was, with nothing beside it.
    QCOMPARE(contents(m_database), database);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("contacts.db")});
}

void TestContactImport::reorderingImportKeepsMarksWithTheirPhones()
{
    execute(m_database,
            {QStringLiteral("CREATE TABLE contacts(id, name, phone)"),
             QStringLiteral("INSERT INTO contacts VALUES(1, 'New', '0888000009'),"
                            "(2, 'Third', '0899000003'), (3, 'First', '0899000001')")});
    ImportTarget target(m_clientsFile);
    fillEarlierClients(target.clients);
    target.tables.LoadClient();
    // A low battery on the first lamp, a failed test on the third.
    target.devices.setCell(4, 1, QStringLiteral("1700000001"));
    target.devices.setCell(3, 3, QStringLiteral("1700000003"));

    ContactImport(m_workingDir, target).importContacts(m_database);

    const Rows devices = ImportTarget::rowsOf(target.devices, 1);
    QCOMPARE(devices,
             (Rows{{QStringLiteral("1"), QStringLiteral("New"), QStringLiteral("0888000009"),
                    QString(), QString()},
                   {QStringLiteral("2"), QStringLiteral("Third"), QStringLiteral("0899000003"),
                    QStringLiteral("1700000003"), QString()},
                   {QStringLiteral("3"), QStringLiteral("First"), QStringLiteral("0899000001"),
                    QString(), QStringLiteral("1700000001")}}));
}

void TestContactImport::clientsAreSavedBeforeRenumbering()
{
    execute(m_database,
            {QStringLiteral("CREATE TABLE contacts(id, name, phone)"),
             QStringLiteral("INSERT INTO contacts VALUES(70, 'Ivan', '0888111222'), "
                            "('A-9', 'Maria', '0888333444')")});
    ImportTarget target(m_clientsFile);
    ContactImport(m_workingDir, target).importContacts(m_database);
    const Rows saved = savedClients();
    QCOMPARE(saved.value(1).value(0), QStringLiteral("70"));
    QCOMPARE(saved.value(2).value(0), QStringLiteral("A-9"));
    QCOMPARE(target.clients.cell(0, 2), QStringLiteral("2"));
}

void TestContactImport::failureChangesNothing_data()
{
    QTest::addColumn<QStringList>("statements"); // empty: no database file at all
    QTest::addColumn<QByteArray>("fileBytes");   // a file that is not a database
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << QStringList() << QByteArray()
                                  << QStringLiteral("unable to open database file");
    QTest::newRow("no contacts table")
        << QStringList{QStringLiteral("CREATE TABLE people(id, name, phone)")} << QByteArray()
        << QStringLiteral("no such table: contacts");
    QTest::newRow("not a database") << QStringList()
                                    << QByteArray("id,name,phone\r\n1,Ivan,0888111222\r\n")
                                          .repeated(40)
                                    << QStringLiteral("file is not a database");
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
    QCOMPARE(ImportTarget::rowsOf(target.clients, 0), before);
    QVERIFY(target.calls.isEmpty());
    QVERIFY(!QFile::exists(m_clientsFile));
    QVERIFY(!QFile::exists(QDir(m_workingDir).filePath(QStringLiteral("imptemp.csv"))));
    QCOMPARE(QFile::exists(m_database), existed);
}

void TestContactImport::unwritableWorkingDirectory()
{
    execute(m_database, {QStringLiteral("CREATE TABLE contacts(id, name, phone)"),
                         QStringLiteral("INSERT INTO contacts VALUES(1, 'Ivan', '0888111222')")});
    // A regular file where the working directory should be: nothing can be created in it.
    QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString workingDir = m_dir->filePath(QStringLiteral("blocker"));

    ImportTarget target(m_clientsFile);
    fillEarlierClients(target.clients);
    const Rows before = ImportTarget::rowsOf(target.clients, 0);
    try {
        ContactImport(workingDir, target).importContacts(m_database);
        QFAIL("the import wrote into a missing directory");
    } catch (const VarnelError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Cannot create file \"%1\". ")
                                                .arg(QDir(workingDir).filePath(
                                                    QStringLiteral("imptemp.csv")))),
                 qPrintable(error.message()));
    }
    QCOMPARE(ImportTarget::rowsOf(target.clients, 0), before);
    QVERIFY(target.calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestContactImport)
#include "tst_contactimport.moc"
