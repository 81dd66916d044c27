/*
 * Tests ClientTables on a RegistrationFixture, which holds a Client table, a Device table, a
 * problems table, a message catalogue and a saver that counts saves and can be made to fail. Each
 * test fills tables with rows written as "|"-joined cells and calls one ClientTables method. It
 * then compares the data rows, header texts, column widths, cell attributes, and the saver's count
 * and saved rows. Device rows follow clients by phone: number, name and phone come from the Client
 * table, while the two mark cells travel with the phone. Device rows beyond the table's shown row
 * count no longer count.
 */
#include "support/RegistrationFixture.h"

#include "storage/GridTableFile.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Three distinct phones. Device rows are matched to clients by these, so a client's name and
// number can change between cases while its marks still follow the phone.
const QString kAna = u"0881111111"_s;
const QString kBob = u"0882222222"_s;
const QString kCvet = u"0883333333"_s;

// Joins cells with '|', the form in which expected rows are compared with dataRows and with the
// saver's savedRows; empty cells leave bars side by side, so row({"1", {}, {}}) is "1||".
QString row(const QStringList &cells)
{
    return cells.join(u'|');
}

// Reads row 0, the header, across every column the table has at the time of the call, so a changed
// column count shows in the result; cell takes the column first, then the row.
QStringList headerRow(const Table &table)
{
    QStringList cells;
    for (int col = 0; col < table.cols(); ++col)
        cells << table.cell(col, 0);
    return cells;
}

} // namespace

class TestClientTables : public QObject
{
    Q_OBJECT

private slots:
    void addToDevices_data();
    void addToDevices();
    void loadClient_data();
    void loadClient();
    void loadClientFormatsNumberColumn();
    void headersFollowCurrentHolderTexts();
    void addClient_data();
    void addClient();
    void removeCurrentClient_data();
    void removeCurrentClient();
    void failedSaveKeepsRebuiltTable();
    void savedClientsReadBack();
};

// Expected Device rows after AddToDevices. They are numbered from 1 in Client order, with name and
// phone from the client and the two mark cells from the shown Device row that holds the same
// phone.
void TestClientTables::addToDevices_data()
{
    QTest::addColumn<QStringList>("clients");
    QTest::addColumn<QStringList>("expected");

    // Same phone as the cut-off fourth Device row below, whose marks must not come back.
    const QString kDan = u"0884444444"_s;
    QTest::newRow("one row per client, marks by phone")
        << QStringList{row({u"1"_s, u"Ana"_s, kAna}), row({u"2"_s, u"Bob"_s, kBob})}
        << QStringList{row({u"1"_s, u"Ana"_s, kAna, u"1700000004"_s, u"1700000005"_s}),
                       row({u"2"_s, u"Bob"_s, kBob, u"1700000002"_s, u"1700000003"_s})};
    // Ana and Bob both carry Ana's phone. Only the first keeps a row, so Cvet becomes row 2 with
    // the marks of the old row that held its phone.
    QTest::newRow("same phone twice gives one row")
        << QStringList{row({u"1"_s, u"Ana"_s, kAna}), row({u"2"_s, u"Bob"_s, kAna}),
                       row({u"3"_s, u"Cvet"_s, kCvet})}
        << QStringList{row({u"1"_s, u"Ana"_s, kAna, u"1700000004"_s, u"1700000005"_s}),
                       row({u"2"_s, u"Cvet"_s, kCvet, u"1700000000"_s, u"1700000001"_s})};
    QTest::newRow("phone new to the table starts empty")
        << QStringList{row({u"1"_s, u"Dan"_s, kDan}), row({u"2"_s, u"Bob"_s, kBob})}
        << QStringList{row({u"1"_s, u"Dan"_s, kDan, {}, {}}),
                       row({u"2"_s, u"Bob"_s, kBob, u"1700000002"_s, u"1700000003"_s})};
    // A phoneless client in first place yields no row at all, so Bob is numbered 1.
    QTest::newRow("first client without phone passed over")
        << QStringList{row({u"1"_s, u"Ana"_s, {}}), row({u"2"_s, u"Bob"_s, kBob})}
        << QStringList{row({u"1"_s, u"Bob"_s, kBob, u"1700000002"_s, u"1700000003"_s})};
    // After a client with a phone, a phoneless client is still given a numbered row, with empty
    // phone and marks.
    QTest::newRow("later client without phone gets a row")
        << QStringList{row({u"1"_s, u"Bob"_s, kBob}), row({u"2"_s, u"Ana"_s, {}})}
        << QStringList{row({u"1"_s, u"Bob"_s, kBob, u"1700000002"_s, u"1700000003"_s}),
                       row({u"2"_s, u"Ana"_s, {}, {}, {}})};
    // With no clients the table keeps a single blank row numbered 1.
    QTest::newRow("no clients") << QStringList{} << QStringList{row({u"1"_s, {}, {}, {}, {}})};
}

void TestClientTables::addToDevices()
{
    QFETCH(QStringList, clients);
    QFETCH(QStringList, expected);
    RegistrationFixture f;
    // Column 3 of the header gets a text of its own, which must survive the rebuild.
    f.devices.setCell(3, 0, u"Състояние"_s);
    fillRows(f.devices, {row({u"1"_s, u"Old"_s, kCvet, u"1700000000"_s, u"1700000001"_s}),
                         row({u"2"_s, u"Old"_s, kBob, u"1700000002"_s, u"1700000003"_s}),
                         row({u"3"_s, u"Old"_s, kAna, u"1700000004"_s, u"1700000005"_s}),
                         row({u"4"_s, u"Cut"_s, u"0884444444"_s, u"1700000006"_s, {}})});
    // The last row is cut off: its marks are no longer the table's and must not come back.
    f.devices.setRows(4);
    fillRows(f.clients, clients);

    f.tables.AddToDevices();

    QCOMPARE(dataRows(f.devices), expected);
    QCOMPARE(f.devices.cell(3, 0), u"Състояние"_s);
    // AddToDevices saves exactly once per call, and what it hands to the saver equals the rebuilt
    // table.
    QCOMPARE(f.saver.saves, 1);
    QCOMPARE(f.saver.savedRows, expected);
}

// Same phone matching through LoadClient, which also rewrites the Device header. shownRowsBefore
// includes the header, so 3 means two data rows.
void TestClientTables::loadClient_data()
{
    QTest::addColumn<QStringList>("devicesBefore");
    QTest::addColumn<int>("shownRowsBefore");
    QTest::addColumn<QStringList>("clients");
    QTest::addColumn<QStringList>("expected");

    // Ana has a mark in the first mark column and Bob in the second, so any swap between them
    // would show.
    const QStringList twoMarked{row({u"1"_s, u"Ana"_s, kAna, u"1700000000"_s, {}}),
                                row({u"2"_s, u"Bob"_s, kBob, {}, u"1700000500"_s})};
    QTest::newRow("unchanged clients keep marks")
        << twoMarked << 3
        << QStringList{row({u"1"_s, u"Ana"_s, kAna}), row({u"2"_s, u"Bob"_s, kBob})} << twoMarked;
    QTest::newRow("reordered clients: marks follow the phone")
        << twoMarked << 3
        << QStringList{row({u"1"_s, u"Bob"_s, kBob}), row({u"2"_s, u"Ana"_s, kAna})}
        << QStringList{row({u"1"_s, u"Bob"_s, kBob, {}, u"1700000500"_s}),
                       row({u"2"_s, u"Ana"_s, kAna, u"1700000000"_s, {}})};
    QTest::newRow("removed client takes its marks along")
        << twoMarked << 3 << QStringList{row({u"1"_s, u"Bob"_s, kBob})}
        << QStringList{row({u"1"_s, u"Bob"_s, kBob, {}, u"1700000500"_s})};
    // Unlike AddToDevices, LoadClient gives a phoneless client no Device row even in the middle,
    // so Bob stays number 2 with his marks.
    QTest::newRow("client without phone takes no position")
        << twoMarked << 3
        << QStringList{row({u"1"_s, u"Ana"_s, kAna}), row({u"2"_s, u"Nobody"_s, {}}),
                       row({u"3"_s, u"Bob"_s, kBob})}
        << twoMarked;
    // Only the header and Ana's row are shown (2 rows), so Cvet's marks in the cut-off row are not
    // used even though the phone matches. Bob is new, and Ana keeps her marks at number 3.
    QTest::newRow("phones new or only in cut-off rows start empty")
        << QStringList{row({u"1"_s, u"Ana"_s, kAna, u"1700000000"_s, u"1700000001"_s}),
                       row({u"2"_s, u"Gone"_s, kCvet, u"1700000002"_s, u"1700000003"_s})}
        << 2
        << QStringList{row({u"1"_s, u"Bob"_s, kBob}), row({u"2"_s, u"Cvet"_s, kCvet}),
                       row({u"3"_s, u"Ana"_s, kAna})}
        << QStringList{row({u"1"_s, u"Bob"_s, kBob, {}, {}}),
                       row({u"2"_s, u"Cvet"_s, kCvet, {}, {}}),
                       row({u"3"_s, u"Ana"_s, kAna, u"1700000000"_s, u"1700000001"_s})};
    // When no client has a phone, a single blank row numbered 1 remains.
    QTest::newRow("no phone at all leaves no device behind")
        << twoMarked << 3 << QStringList{row({u"1"_s, u"Nobody"_s, {}})}
        << QStringList{row({u"1"_s, {}, {}, {}, {}})};
}

void TestClientTables::loadClient()
{
    QFETCH(QStringList, devicesBefore);
    QFETCH(int, shownRowsBefore);
    QFETCH(QStringList, clients);
    QFETCH(QStringList, expected);
    RegistrationFixture f;
    fillRows(f.devices, devicesBefore);
    f.devices.setRows(shownRowsBefore);
    fillRows(f.clients, clients);

    f.tables.LoadClient();

    QCOMPARE(dataRows(f.devices), expected);
    // The header is written from the catalogue's texts, whatever it held before.
    QCOMPARE(headerRow(f.devices),
             (QStringList{u"Ном."_s, u"Име"_s, u"Телефон"_s, u"Статус"_s, u"Батерия"_s}));
    QCOMPARE(f.saver.saves, 1);
    QCOMPARE(f.saver.savedRows, expected);
}

// LoadClient renumbers the Client table's first column 1, 2, 3 in row order, phoneless rows
// included, and gives each number cell Tahoma 12, right-justified.
void TestClientTables::loadClientFormatsNumberColumn()
{
    RegistrationFixture f;
    // Numbers as an import leaves them: the contacts' own first column.
    fillRows(f.clients, {row({u"17"_s, u"Ana"_s, kAna}), row({u"9"_s, u"Nobody"_s, {}}),
                         row({u"x"_s, u"Bob"_s, kBob})});
    CellAttributes coloured;
    coloured.fontColor = 0x0000FF;
    // A font colour set on the first number cell before the call. It must still be there
    // afterwards, so the number formatting is merged into the cell's attributes rather than
    // replacing them.
    f.clients.setAttributes(0, 1, coloured);

    f.tables.LoadClient();

    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(f.clients.cell(0, r), QString::number(r));
        const std::optional<CellAttributes> number = f.clients.attributes(0, r);
        QVERIFY(number.has_value());
        QCOMPARE(number->fontName, u"Tahoma"_s);
        QCOMPARE(number->fontSize, 12);
        QCOMPARE(number->alignment, u"taRightJustify"_s);
    }
    QCOMPARE(f.clients.attributes(0, 1)->fontColor, 0x0000FF);
    // Only the number column is formatted; the name column still has no attributes.
    QVERIFY(!f.clients.attributes(1, 1).has_value());
}

// Header texts are read from the catalogue when the calls run, so changed entries appear in both
// tables.
void TestClientTables::headersFollowCurrentHolderTexts()
{
    RegistrationFixture f;
    // Replaces two entries of the form; the checks confirm that the form and both numbers exist.
    QVERIFY(f.messages.setText(u"AdminForm", 31, u"No."_s));
    QVERIFY(f.messages.setText(u"AdminForm", 36, u"Status"_s));
    // Wrong column counts on purpose. Afterwards the Client header has three cells and the Device
    // header five, so the calls set the column counts themselves.
    f.clients.setCols(5);
    f.devices.setCols(3);

    f.tables.SetClientHeaders();
    f.tables.LoadClient();

    QCOMPARE(headerRow(f.clients), (QStringList{u"No."_s, u"Име"_s, u"Телефон"_s}));
    // Fixed widths for the name and phone columns, which savedClientsReadBack also expects from
    // the file.
    QCOMPARE(f.clients.colWidth(1), 316);
    QCOMPARE(f.clients.colWidth(2), 242);
    QCOMPARE(headerRow(f.devices),
             (QStringList{u"No."_s, u"Име"_s, u"Телефон"_s, u"Status"_s, u"Батерия"_s}));
}

// addClient reuses the only data row when it is blank or has no phone; otherwise it appends a row
// numbered one past the last.
void TestClientTables::addClient_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("expected");

    const QString added = row({u"1"_s, u"Cvet"_s, kCvet});
    QTest::newRow("blank only row is taken") << QStringList{} << QStringList{added};
    QTest::newRow("only row without phone is taken")
        << QStringList{row({u"1"_s, u"Draft"_s, {}})} << QStringList{added};
    QTest::newRow("only row with phone: appended")
        << QStringList{row({u"1"_s, u"Ana"_s, kAna})}
        << QStringList{row({u"1"_s, u"Ana"_s, kAna}), row({u"2"_s, u"Cvet"_s, kCvet})};
    // A blank first row is not reused when other rows follow it.
    QTest::newRow("blank row among others: appended")
        << QStringList{row({u"1"_s, {}, {}}), row({u"2"_s, u"Bob"_s, kBob})}
        << QStringList{row({u"1"_s, {}, {}}), row({u"2"_s, u"Bob"_s, kBob}),
                       row({u"3"_s, u"Cvet"_s, kCvet})};
}

void TestClientTables::addClient()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, expected);
    RegistrationFixture f;
    fillRows(f.clients, before);

    f.tables.addClient(u"Cvet"_s, kCvet);

    QCOMPARE(dataRows(f.clients), expected);
    // The new phone is found right after the add.
    QVERIFY(f.tables.hasClientPhone(kCvet));
}

// current is the Client table's current row, counted from 1 below the header. The Device table is
// rebuilt from the remaining clients, here with empty marks, and the first problems row is blanked
// only when no client remains.
void TestClientTables::removeCurrentClient_data()
{
    QTest::addColumn<QStringList>("clients");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("expectedClients");
    QTest::addColumn<QStringList>("expectedDevices");
    QTest::addColumn<bool>("problemsBlanked");

    const QStringList three{row({u"1"_s, u"Ana"_s, kAna}), row({u"2"_s, u"Bob"_s, kBob}),
                            row({u"3"_s, u"Cvet"_s, kCvet})};
    QTest::newRow("middle row, rows below renumbered")
        << three << 2 << QStringList{row({u"1"_s, u"Ana"_s, kAna}), row({u"2"_s, u"Cvet"_s, kCvet})}
        << QStringList{row({u"1"_s, u"Ana"_s, kAna, {}, {}}),
                       row({u"2"_s, u"Cvet"_s, kCvet, {}, {}})}
        << false;
    QTest::newRow("first row") << three << 1
                               << QStringList{row({u"1"_s, u"Bob"_s, kBob}),
                                              row({u"2"_s, u"Cvet"_s, kCvet})}
                               << QStringList{row({u"1"_s, u"Bob"_s, kBob, {}, {}}),
                                              row({u"2"_s, u"Cvet"_s, kCvet, {}, {}})}
                               << false;
    QTest::newRow("last row") << three << 3
                              << QStringList{row({u"1"_s, u"Ana"_s, kAna}),
                                             row({u"2"_s, u"Bob"_s, kBob})}
                              << QStringList{row({u"1"_s, u"Ana"_s, kAna, {}, {}}),
                                             row({u"2"_s, u"Bob"_s, kBob, {}, {}})}
                              << false;
    // Removing the last client leaves one blank row whose number goes from 5 back to 1.
    QTest::newRow("only client leaves a blank row numbered 1")
        << QStringList{row({u"5"_s, u"Ana"_s, kAna})} << 1 << QStringList{row({u"1"_s, {}, {}})}
        << QStringList{row({u"1"_s, {}, {}, {}, {}})} << true;
}

void TestClientTables::removeCurrentClient()
{
    QFETCH(QStringList, clients);
    QFETCH(int, current);
    QFETCH(QStringList, expectedClients);
    QFETCH(QStringList, expectedDevices);
    QFETCH(bool, problemsBlanked);
    RegistrationFixture f;
    fillRows(f.clients, clients);
    f.clients.setCurrentRow(current);
    // A problems row naming Ana, which must stay unchanged unless the Client table is left empty.
    const QString problem = row({u"1"_s, u"Ana"_s, kAna, u"12.03.2024 10:00"_s});
    fillRows(f.problems, {problem});

    f.tables.removeCurrentClient();

    QCOMPARE(dataRows(f.clients), expectedClients);
    QCOMPARE(dataRows(f.devices), expectedDevices);
    // One save per removal.
    QCOMPARE(f.saver.saves, 1);
    QCOMPARE(dataRows(f.problems).value(0), problemsBlanked ? row({u"1"_s, {}, {}, {}}) : problem);
}

// AddToDevices rebuilds the Device table before it saves, and a save that throws does not undo the
// rebuild.
void TestClientTables::failedSaveKeepsRebuiltTable()
{
    RegistrationFixture f;
    fillRows(f.clients, {row({u"1"_s, u"Ana"_s, kAna})});
    // Makes the save fail; the call must then throw VarnelError.
    f.saver.failing = true;

    QVERIFY_THROWS_EXCEPTION(VarnelError, f.tables.AddToDevices());

    QCOMPARE(dataRows(f.devices), (QStringList{row({u"1"_s, u"Ana"_s, kAna, {}, {}})}));
}

void TestClientTables::savedClientsReadBack()
{
    RegistrationFixture f;
    QVERIFY(f.programDir.isValid());
    // LoadClient turns numbers 4 and 8 into 1 and 2 before the save, and the Cyrillic name must
    // read back unchanged.
    fillRows(f.clients, {row({u"4"_s, u"Иван Петров"_s, kAna}), row({u"8"_s, u"Bob"_s, kBob})});
    f.tables.SetClientHeaders();
    f.tables.LoadClient();

    f.tables.SaveClients();
    // Waits for the save to reach the file before the file is read.
    f.tables.waitForSaves();

    // Three columns, as the Client table has after SetClientHeaders.
    Table loaded(3);
    GridTableFile::load(loaded, f.clientsFile);
    QCOMPARE(headerRow(loaded), (QStringList{u"Ном."_s, u"Име"_s, u"Телефон"_s}));
    QCOMPARE(dataRows(loaded),
             (QStringList{row({u"1"_s, u"Иван Петров"_s, kAna}), row({u"2"_s, u"Bob"_s, kBob})}));
    QCOMPARE(loaded.colWidth(1), 316);
    QCOMPARE(loaded.colWidth(2), 242);
    for (int r = 1; r <= 2; ++r) {
        const std::optional<CellAttributes> number = loaded.attributes(0, r);
        QVERIFY(number.has_value());
        // The number attributes read from the file equal those on the table that was saved.
        QCOMPARE(*number, *f.clients.attributes(0, r));
        QCOMPARE(number->fontName, u"Tahoma"_s);
        QCOMPARE(number->fontSize, 12);
        QCOMPARE(number->alignment, u"taRightJustify"_s);
        QVERIFY(!loaded.attributes(1, r).has_value());
    }
}

QTEST_GUILESS_MAIN(TestClientTables)
#include "tst_clienttables.moc"
