/*
 * Checks the grid table format end to end, with each test building its input in one of three ways.
 * Some build header and cell records byte by byte, with GridValueWriter or with raw helpers.
 * Others round-trip tables through GridTableFile save and load, and the rest match the exact
 * VarnelError messages that fromBytes raises. A file is a TGridPropIO header followed by
 * TGridCellIO records, and each cell record whose HasProp is true is followed by a TGridCellPropIO
 * attribute record. Many cases put a marker cell into the table first, so they can tell whether a
 * failing load left the table alone or had already cleared it.
 */
#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/GridAttributeRecord.h"
#include "storage/GridTableFile.h"
#include "storage/GridValueReader.h"
#include "storage/GridValueWriter.h"
#include "storage/NumberText.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

class TestGridTableFile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void exampleCellRecordIs57Bytes();
    void headerRecordBytes();
    void attributeRecordPropertyOrder_data();
    void attributeRecordPropertyOrder();
    void roundTripThroughFile();
    void headerOnlyFileGivesEmptyTableOfRecordedSize();
    void strayLastByteAndFlagsByteAreAccepted();
    void partialGridWritesOnlyItsCells();
    void loadFaults_data();
    void loadFaults();
    void cutFileKeepsCellsBeforeTheCut();
    void numbersFollowTheLocale_data();
    void numbersFollowTheLocale();
    void missingFileCannotBeOpened();
    void saveIntoMissingDirectoryFails();
    void failedSaveLeavesEarlierFile();
    void writerRefusesWhatReaderRefuses_data();
    void writerRefusesWhatReaderRefuses();
};

namespace {

// Builds a TGridPropIO header; an empty widths or heights string leaves that property out, and
// fullGrid false makes the load keep the table's own size, as partialGridWritesOnlyItsCells shows.
QByteArray header(int cols, int rows, const QString &widths, const QString &heights,
                  bool fullGrid = true)
{
    GridValueWriter w;
    w.beginRecord("TGridPropIO");
    w.integerProperty("ColCount", cols);
    w.integerProperty("RowCount", rows);
    if (!widths.isEmpty())
        w.stringProperty("ColWidths", widths);
    if (!heights.isEmpty())
        w.stringProperty("RowHeights", heights);
    w.booleanProperty("FullGrid", fullGrid);
    w.integerProperty("ID", 7);
    w.endRecord();
    return w.take();
}

QByteArray header2x2()
{
    return header(2, 2, u"64,64"_s, u"24,24"_s);
}

// Builds one TGridCellIO record; an empty text leaves the Cell property out, which clears that
// cell on load.
QByteArray cellRecord(int col, int row, const QString &text, bool hasProp = false)
{
    GridValueWriter w;
    w.beginRecord("TGridCellIO");
    w.integerProperty("Col", col);
    w.integerProperty("Row", row);
    if (!text.isEmpty())
        w.stringProperty("Cell", text);
    w.booleanProperty("HasProp", hasProp);
    w.endRecord();
    return w.take();
}

// A record of the given class with raw property bytes (name and value) between its frame.
QByteArray rawRecord(QByteArrayView className, const QByteArray &properties)
{
    // The signature TPF0 and the class name as a short string, followed by an empty short string.
    // The two trailing zero bytes are the empty name that ends the property list and the final
    // zero byte of the record.
    QByteArray out("TPF0");
    out.append(char(className.size())).append(className).append('\0');
    return out + properties + QByteArray(2, '\0');
}

QByteArray name(QByteArrayView text)
{
    // A short string is one length byte followed by the raw bytes, so the text must stay under 256
    // bytes.
    return QByteArray(1, char(text.size())) + text.toByteArray();
}

QByteArray ident(QByteArrayView text)
{
    // The value form used here for enumerated properties such as Alignment and Editor: the byte
    // 0x07 followed by a short string.
    return QByteArray(1, '\x07') + name(text);
}

// A table whose content a failed load must not touch.
void fillMarker(Table &table)
{
    table.setCols(4);
    table.setRows(5);
    table.setCell(3, 4, u"marker"_s);
}

bool hasMarker(const Table &table)
{
    return table.cols() == 4 && table.rows() == 5 && table.cell(3, 4) == u"marker"_s;
}

// Returns the VarnelError message, or an empty string when the load succeeds; any other exception
// type escapes to the test.
QString loadError(Table &table, QByteArrayView bytes)
{
    try {
        GridTableFile::fromBytes(table, bytes);
    } catch (const VarnelError &error) {
        return error.message();
    }
    return {};
}

} // namespace

void TestGridTableFile::cleanup()
{
    // NumberText's file locale is global, so a test that changes it would otherwise affect the
    // tests that run after it.
    NumberText::setFileLocale(QLocale::c());
}

void TestGridTableFile::exampleCellRecordIs57Bytes()
{
    const QByteArray example =
        QByteArray::fromHex("54504630 0B 5447726964 43656C6C 494F 00 03436F6C 0202 03526F77 0201"
                            " 0443656C6C 060A 30313233343536373839 0748617350726F70 08 0000");
    // The size check guards the hex literal against a missing or extra byte.
    QCOMPARE(example.size(), 57);

    // Row 1, column 2 is the last cell of a 3 x 2 table, so its record ends the file.
    Table table(3);
    table.setCell(2, 1, u"0123456789"_s);
    QCOMPARE(GridTableFile::toBytes(table).right(57), example);

    Table loaded(3);
    // This header has no widths or heights, so the load must also accept files that leave them
    // out.
    GridTableFile::fromBytes(loaded, header(3, 2, {}, {}) + example);
    QCOMPARE(loaded.cell(2, 1), u"0123456789"_s);
}

void TestGridTableFile::headerRecordBytes()
{
    Table table(2);
    table.setColWidth(1, 300);
    // Table(2) gives widths of 64 and heights of 24 by default, and setting column 1 changes only
    // that entry, giving "64,300".
    const QByteArray expected = QByteArray("TPF0\x0bTGridPropIO", 16) + QByteArray(1, '\0') +
                                name("ColCount") + QByteArray::fromHex("0202") + name("RowCount") +
                                QByteArray::fromHex("0202") + name("ColWidths") +
                                QByteArray("\x06\x06"
                                           "64,300") +
                                name("RowHeights") +
                                QByteArray("\x06\x05"
                                           "24,24") +
                                name("FullGrid") + QByteArray("\x09") + name("ID") +
                                QByteArray::fromHex("0200") + QByteArray(2, '\0');
    // The comparison uses startsWith because the cell records follow the header.
    QVERIFY(GridTableFile::toBytes(table).startsWith(expected));
}

void TestGridTableFile::attributeRecordPropertyOrder_data()
{
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QStringList>("names");
    // The exact order in which GridAttributeRecord::write emits properties; each name gets the
    // CellProperties. prefix, and HasGraphic goes last without it.
    QStringList names{u"IsBaseCell"_s,  u"CellSpanX"_s,   u"CellSpanY"_s,  u"Alignment"_s,
                      u"BorderColor"_s, u"BorderWidth"_s, u"BrushColor"_s, u"BrushColorTo"_s,
                      u"BrushStyle"_s,  u"CellObject"_s,  u"FontColor"_s,  u"FontName"_s,
                      u"FontSize"_s,    u"FontStyle"_s,   u"Editor"_s,     u"GradientDirection"_s,
                      u"ReadOnly"_s,    u"VAlignment"_s,  u"WordWrap"_s,   u"NodeLevel"_s};
    for (QString &n : names)
        n.prepend(u"CellProperties."_s);
    names.append(u"HasGraphic"_s);
    QTest::newRow("with font name") << u"Tahoma"_s << names;
    // An empty font name drops FontName from the list, while the other defaults are still written.
    names.removeAll(u"CellProperties.FontName"_s);
    QTest::newRow("empty font name left out") << QString() << names;
}

void TestGridTableFile::attributeRecordPropertyOrder()
{
    QFETCH(QString, fontName);
    QFETCH(QStringList, names);
    CellAttributes attributes;
    attributes.fontName = fontName;
    attributes.fontStyle = QStringList{u"fsBold"_s};
    GridValueWriter writer;
    GridAttributeRecord::write(writer, attributes);
    const QByteArray bytes = writer.take();

    GridValueReader reader(bytes);
    reader.readSignature();
    QCOMPARE(reader.readShortString(), QByteArrayView("TGridCellPropIO"));
    // After the class name comes the empty short string that the frame carries.
    QCOMPARE(reader.readShortString().size(), 0);
    QStringList seen;
    CellAttributes readBack;
    // fontSize starts at 99, so the final comparison shows that FontSize was really read back
    // rather than left at a value that happens to match.
    readBack.fontSize = 99;
    // An empty name ends the property list; readProperty must recognise every name written before
    // it.
    for (QByteArrayView n = reader.readShortString(); !n.isEmpty(); n = reader.readShortString()) {
        seen.append(QString::fromLatin1(n));
        QVERIFY(GridAttributeRecord::readProperty(reader, n, readBack));
    }
    // One zero byte closes the record, and nothing may follow it.
    QCOMPARE(reader.readByte(), quint8(0));
    QCOMPARE(reader.remaining(), 0);
    QCOMPARE(seen, names);
    QCOMPARE(readBack, attributes);
}

void TestGridTableFile::roundTripThroughFile()
{
    Table table(4);
    table.setRows(5);
    table.setCell(0, 0, u"Ном."_s);
    table.setCell(1, 0, u"Име"_s);
    table.setCell(2, 0, u"Телефон"_s);
    table.setCell(1, 1, u"Иван Петров 2"_s);
    table.setCell(2, 1, u"0888123456"_s);
    // A 300-character cell checks text longer than a one-byte length could count.
    table.setCell(3, 2, QString(300, u'x'));
    // Commas, quotes, CR LF and a non-ASCII letter must survive unchanged.
    table.setCell(1, 3, u"a,\"b\"\r\nc\u00e9"_s);
    table.setCell(3, 4, u"-1700000000"_s);
    table.setColWidth(1, 269);
    table.setRowHeight(3, 40);
    CellAttributes number;
    number.fontName = u"Tahoma"_s;
    number.fontSize = 12;
    number.alignment = u"taRightJustify"_s;
    number.fontStyle = QStringList{u"fsBold"_s, u"fsStrikeOut"_s};
    number.brushColor = 0x123456;
    number.editor = u"edMaskEditBtn"_s;
    number.readOnly = true;
    table.setAttributes(0, 1, number);
    // Explicitly set default attributes must also read back as equal.
    table.setAttributes(0, 4, CellAttributes{});

    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"clients.dbt"_s);
    GridTableFile::save(table, fileName);

    // The destination starts larger, with a stray cell and attributes, to show that load replaces
    // the whole content rather than merging into it.
    Table loaded(7);
    loaded.setRows(9);
    loaded.setCell(5, 8, u"old"_s);
    loaded.setAttributes(2, 2, number);
    GridTableFile::load(loaded, fileName);

    QCOMPARE(loaded.cols(), 4);
    QCOMPARE(loaded.rows(), 5);
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(loaded.rowHeight(row), table.rowHeight(row));
        for (int col = 0; col < 4; ++col) {
            QCOMPARE(loaded.cell(col, row), table.cell(col, row));
            QCOMPARE(loaded.attributes(col, row), table.attributes(col, row));
        }
    }
    for (int col = 0; col < 4; ++col)
        QCOMPARE(loaded.colWidth(col), table.colWidth(col));
    // Loading replaced the whole content, also what lay beyond the new size.
    loaded.setCols(7);
    loaded.setRows(9);
    QCOMPARE(loaded.cell(5, 8), QString());
}

void TestGridTableFile::headerOnlyFileGivesEmptyTableOfRecordedSize()
{
    Table table;
    fillMarker(table);
    table.setCell(0, 1, u"x"_s);
    // A header without cell records still sets the size and widths; from "1,2,3", column 2 gets
    // width 3.
    GridTableFile::fromBytes(table, header(3, 6, u"1,2,3"_s, {}));
    QCOMPARE(table.cols(), 3);
    QCOMPARE(table.rows(), 6);
    QCOMPARE(table.colWidth(2), 3);
    QCOMPARE(table.cell(0, 1), QString());
    // Growing back to 4 columns shows that the marker at (3,4) was erased, not just hidden by the
    // smaller size; row 4 is still inside the 6 rows.
    table.setCols(4);
    QCOMPARE(table.cell(3, 4), QString());
}

void TestGridTableFile::strayLastByteAndFlagsByteAreAccepted()
{
    // A flags byte with bit 1 set carries an integer; both are skipped.
    QByteArray flagged = cellRecord(1, 1, u"b"_s);
    // Inserted right after the four signature bytes, so the flags come before the class name.
    flagged.insert(4, QByteArray::fromHex("f2040000ffff"));
    QByteArray plainFlags = cellRecord(0, 1, u"a"_s);
    plainFlags.insert(4, '\xf0');
    Table table(2);
    // One stray byte after the last record is accepted without error.
    GridTableFile::fromBytes(table, header2x2() + plainFlags + flagged + QByteArray(1, '\x54'));
    QCOMPARE(table.cell(0, 1), u"a"_s);
    QCOMPARE(table.cell(1, 1), u"b"_s);
}

void TestGridTableFile::partialGridWritesOnlyItsCells()
{
    Table table(3);
    table.setCell(1, 1, u"cleared by a record without Cell"_s);
    table.setCell(2, 1, u"kept"_s);
    CellAttributes before;
    before.fontName = u"Tahoma"_s;
    before.fontSize = 12;
    table.setAttributes(0, 1, before);

    const QByteArray attributeRecord =
        rawRecord("TGridCellPropIO", name("CellProperties.Alignment") + ident("taCenter"));
    // With FullGrid false the 9 x 9 in the header does not resize the table, and only cells named
    // by records change.
    GridTableFile::fromBytes(table, header(9, 9, {}, {}, false) + cellRecord(1, 1, {}) +
                                        cellRecord(0, 1, u"1"_s, true) + attributeRecord +
                                        cellRecord(1, 0, u"h"_s, true) + attributeRecord);
    QCOMPARE(table.cols(), 3);
    QCOMPARE(table.rows(), 2);
    QCOMPARE(table.cell(1, 1), QString());
    QCOMPARE(table.cell(2, 1), u"kept"_s);
    QCOMPARE(table.cell(0, 1), u"1"_s);
    // Attributes the record leaves out keep the cell's own values, or the defaults.
    CellAttributes expected = before;
    expected.alignment = u"taCenter"_s;
    QCOMPARE(table.attributes(0, 1), expected);
    CellAttributes defaults;
    defaults.alignment = u"taCenter"_s;
    // A cell that had no attributes gets defaults plus whatever the record sets.
    QCOMPARE(table.attributes(1, 0), defaults);
}

void TestGridTableFile::loadFaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // untouched is true only for rows that fail on a header property's value; rows that fail on
    // the width or height lists, or on anything later, find the marker already cleared.
    QTest::addColumn<bool>("untouched");

    const QByteArray good = header2x2() + cellRecord(0, 0, u"a"_s);
    // A TGridCellIO frame with its two closing zero bytes removed, so rows can append their own
    // property bytes.
    const QByteArray cellFrame = rawRecord("TGridCellIO", {}).chopped(2);

    QTest::newRow("empty file") << QByteArray() << u"Stream read error"_s << true;
    QTest::newRow("shorter than a signature")
        << QByteArray("TPF") << u"Stream read error"_s << true;
    QTest::newRow("not TPF0") << QByteArray("TPF1") + good.mid(4) << u"Invalid stream format"_s
                              << true;
    QTest::newRow("unknown header property")
        << rawRecord("TGridPropIO", name("Colour") + QByteArray::fromHex("0201"))
        << u"Error reading TGridPropIO.Colour: Property Colour does not exist"_s << true;
    QTest::newRow("string for ColCount")
        << rawRecord("TGridPropIO", name("ColCount") + QByteArray::fromHex("060133"))
        << u"Error reading TGridPropIO.ColCount: Invalid property value"_s << true;
    QTest::newRow("tag that never occurs")
        << rawRecord("TGridPropIO", name("ID") + QByteArray::fromHex("0a"))
        << u"Error reading TGridPropIO.ID: Invalid property value"_s << true;
    // A header of a few bytes that claims a billion rows is refused at RowCount, and the table is
    // left untouched.
    QTest::newRow("a billion rows from a few bytes")
        << header(3, 1000000000, {}, {})
        << u"Error reading TGridPropIO.RowCount: Invalid property value"_s << true;
    QTest::newRow("a billion columns")
        << header(1000000000, 2, {}, {})
        << u"Error reading TGridPropIO.ColCount: Invalid property value"_s << true;
    QTest::newRow("too few widths")
        << header(3, 2, u"10,20"_s, {}) << u"List index out of bounds (2)"_s << false;
    QTest::newRow("height not an integer")
        << header(2, 3, u"1,2"_s, u"22,x,3"_s) << u"'x' is not a valid integer value"_s << false;
    QTest::newRow("unknown cell property")
        << header2x2() + cellFrame + name("Size") + QByteArray::fromHex("0201") + QByteArray(2, 0)
        << u"Error reading TGridCellIO.Size: Property Size does not exist"_s << false;
    QTest::newRow("record with a contained object")
        << header2x2() + cellFrame + QByteArray::fromHex("0054") << u"Invalid stream format"_s
        << false;
    QTest::newRow("unknown Editor")
        << good + cellRecord(1, 0, u"b"_s, true) +
               rawRecord("TGridCellPropIO", name("CellProperties.Editor") + ident("edFancy"))
        << u"Error reading TGridCellPropIO.CellProperties.Editor: Invalid property value"_s
        << false;
    QTest::newRow("unknown font style")
        << good + cellRecord(1, 0, u"b"_s, true) +
               rawRecord("TGridCellPropIO",
                         name("CellProperties.FontStyle") + QByteArray("\x0b\x06"
                                                                       "fsWide\0",
                                                                       9))
        << u"Error reading TGridCellPropIO.CellProperties.FontStyle: Invalid property value"_s
        << false;
    QTest::newRow("graphics announced")
        << good + cellRecord(1, 0, u"b"_s, true) +
               rawRecord("TGridCellPropIO", name("HasGraphic") + QByteArray("\x09"))
        << u"Error reading TGridCellPropIO.HasGraphic: Invalid property value"_s << false;
    // HasProp true promises an attribute record, so ending the file instead is a read error.
    QTest::newRow("attribute record missing at the end")
        << good + cellRecord(1, 0, u"b"_s, true) << u"Stream read error"_s << false;
    QTest::newRow("cut inside a value")
        << good + cellRecord(1, 0, u"bcdef"_s).first(40)
        << u"Error reading TGridCellIO.Cell: Stream read error"_s << false;
    QTest::newRow("cut inside a property name")
        << good + cellRecord(1, 0, u"b"_s).first(20) << u"Stream read error"_s << false;
    QTest::newRow("string length beyond the file")
        << header2x2() + cellFrame + name("Cell") + QByteArray::fromHex("14ffffff7f41")
        << u"Error reading TGridCellIO.Cell: Stream read error"_s << false;
}

void TestGridTableFile::loadFaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, untouched);
    Table table;
    fillMarker(table);
    QCOMPARE(loadError(table, bytes), message);
    QCOMPARE(hasMarker(table), untouched);
}

// Tries every prefix of a four-record file, starting at the end of the header. A cut gives no
// error exactly at a record end or one byte past it, which matches the stray byte accepted
// earlier; every other cut must report a stream read error. Either way, the cells of all records
// completed before the cut must be loaded and the rest left empty.
void TestGridTableFile::cutFileKeepsCellsBeforeTheCut()
{
    const QStringList texts{u"Дата"_s, u"Устройство"_s, u"0888123456"_s, u"Ниско батерийно"_s};
    QByteArray file = header2x2();
    QList<qsizetype> recordEnds;
    for (int i = 0; i < texts.size(); ++i) {
        // i % 2 and i / 2 place the four texts at (0,0), (1,0), (0,1) and (1,1).
        file += cellRecord(i % 2, i / 2, texts[i]);
        recordEnds.append(file.size());
    }
    const qsizetype headerEnd = header2x2().size();
    for (qsizetype cut = headerEnd; cut < file.size(); ++cut) {
        Table table(2);
        const QString error = loadError(table, file.first(cut));
        // complete counts the records that end at or before the cut; a cut one byte past the
        // second record's end gives 2.
        const auto complete = std::count_if(recordEnds.begin(), recordEnds.end(),
                                            [&](qsizetype end) { return end <= cut; });
        const bool endsCleanly =
            cut == headerEnd || cut == headerEnd + 1 ||
            std::any_of(recordEnds.begin(), recordEnds.end(),
                        [&](qsizetype end) { return cut == end || cut == end + 1; });
        QVERIFY2(endsCleanly == error.isEmpty(),
                 qPrintable(u"cut at %1: %2"_s.arg(cut).arg(error)));
        if (!error.isEmpty())
            QVERIFY2(error.endsWith(u"Stream read error"_s), qPrintable(error));
        // The row count stays 2 even on error, because the header was always read in full.
        QCOMPARE(table.rows(), 2);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(table.cell(i % 2, i / 2), i < complete ? texts[i] : QString());
    }
}

void TestGridTableFile::numbersFollowTheLocale_data()
{
    QTest::addColumn<QLocale>("saveLocale");
    QTest::addColumn<QLocale>("loadLocale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("loaded");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale c = QLocale::c();
    // A cell that parses as a number in the save locale is stored in C notation without group
    // separators, and shown in the load locale's notation; the date and the phone number are
    // stored and loaded unchanged.
    QTest::newRow("German decimal, German load")
        << german << german << u"1.234,5"_s << QByteArray("1234.5") << u"1234,5"_s;
    QTest::newRow("German decimal, C load")
        << german << c << u"-1.234.567,25"_s << QByteArray("-1234567.25") << u"-1234567.25"_s;
    QTest::newRow("C decimal, German load")
        << c << german << u"1,234.5"_s << QByteArray("1234.5") << u"1234,5"_s;
    QTest::newRow("German date stays")
        << german << german << u"13.12.2026"_s << QByteArray("13.12.2026") << u"13.12.2026"_s;
    QTest::newRow("phone digits stay")
        << german << german << u"0888123456"_s << QByteArray("0888123456") << u"0888123456"_s;
}

void TestGridTableFile::numbersFollowTheLocale()
{
    QFETCH(QLocale, saveLocale);
    QFETCH(QLocale, loadLocale);
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QFETCH(QString, loaded);
    Table table(1);
    table.setCell(0, 1, text);
    NumberText::setFileLocale(saveLocale);
    const QByteArray bytes = GridTableFile::toBytes(table);
    // Looks for the Cell name followed by the stored text to check the exact bytes written.
    QVERIFY(bytes.contains(QByteArray("\x04"
                                      "Cell\x06") +
                           char(stored.size()) + stored));
    NumberText::setFileLocale(loadLocale);
    Table back(1);
    GridTableFile::fromBytes(back, bytes);
    QCOMPARE(back.cell(0, 1), loaded);
}

void TestGridTableFile::missingFileCannotBeOpened()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"Log.dbt"_s);
    Table table;
    fillMarker(table);
    try {
        GridTableFile::load(table, fileName);
        QFAIL("no error");
    } catch (const VarnelError &error) {
        // The message quotes the file name and appends the system's reason, and the marker must
        // survive.
        QCOMPARE(error.message(),
                 u"Cannot open file \"%1\". No such file or directory"_s.arg(fileName));
    }
    QVERIFY(hasMarker(table));
}

void TestGridTableFile::saveIntoMissingDirectoryFails()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"missing/Devices.bin"_s);
    try {
        GridTableFile::save(Table(), fileName);
        QFAIL("no error");
    } catch (const VarnelError &error) {
        QVERIFY2(error.message().startsWith(u"Cannot create file \"%1\". "_s.arg(fileName)),
                 qPrintable(error.message()));
        // The prefix takes 23 characters plus the name, so a size greater than the name plus 24
        // means at least two characters of reason follow it.
        QVERIFY(error.message().size() > fileName.size() + 24);
    }
}

void TestGridTableFile::failedSaveLeavesEarlierFile()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"Devices.bin"_s);
    Table table(5);
    table.setCell(1, 1, u"earlier"_s);
    GridTableFile::save(table, fileName);
    QFile earlier(fileName);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray before = earlier.readAll();
    earlier.close();

    // A file size limit below the new file makes the write fail part-way, as a full disk would.
    table.setRows(2000);
    // With SIGXFSZ ignored, passing the size limit makes the write fail instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    // Only the soft limit is lowered, and the saved limits are restored right after the save
    // attempt.
    setrlimit(RLIMIT_FSIZE, &limited);
    QString message;
    try {
        GridTableFile::save(table, fileName);
    } catch (const VarnelError &error) {
        message = error.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    QVERIFY2(message.startsWith(u"Cannot create file \"%1\". "_s.arg(fileName)),
             qPrintable(message));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    // The earlier file's bytes must be unchanged, so a failed save must not have partly
    // overwritten it.
    QCOMPARE(earlier.readAll(), before);
}

void TestGridTableFile::writerRefusesWhatReaderRefuses_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("saved");

    const int limit = int(GridTableFile::kMaxCells);
    // kMaxCells bounds columns times rows: 4 by limit/4 fits, one more row goes past it, and
    // limit/2 + 1 columns by 2 rows come to at least limit + 1.
    QTest::newRow("at the cell bound") << 4 << limit / 4 << true;
    QTest::newRow("one row past it") << 4 << limit / 4 + 1 << false;
    QTest::newRow("columns past half of it") << limit / 2 + 1 << 2 << false;
}

void TestGridTableFile::writerRefusesWhatReaderRefuses()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"Log.dbt"_s);
    Table earlier(3);
    earlier.setCell(0, 1, u"earlier"_s);
    GridTableFile::save(earlier, fileName);

    Table table(cols);
    table.setRows(rows);
    // Filling the last cell puts a record at the far corner, so reloading can confirm the full
    // size.
    table.setCell(cols - 1, rows - 1, u"last"_s);
    if (!saved) {
        // A refused save throws VarnelError and leaves the earlier file loadable with its old
        // content.
        QVERIFY_THROWS_EXCEPTION(VarnelError, GridTableFile::save(table, fileName));
        Table kept(1);
        GridTableFile::load(kept, fileName);
        QCOMPARE(kept.cell(0, 1), u"earlier"_s);
        return;
    }
    GridTableFile::save(table, fileName);
    Table loaded(1);
    GridTableFile::load(loaded, fileName);
    QCOMPARE(loaded.rows(), rows);
    QCOMPARE(loaded.cell(cols - 1, rows - 1), u"last"_s);
}

QTEST_GUILESS_MAIN(TestGridTableFile)
#include "tst_gridtablefile.moc"
