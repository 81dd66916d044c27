/*
 * Tests CsvText in both directions. One direction writes records to bytes or a file. The other
 * loads bytes or a file into a Table, finding the encoding from a byte-order mark and the
 * delimiter across lines, and handling quotes and line breaks. Most cases call fromBytes directly
 * with a UTF-8 byte-order mark in front, so the text is read as UTF-8. tableRows flattens the
 * Table for comparison, and failures arrive as VarnelError whose message is compared.
 */
#include "common/CodePage.h"
#include "common/Table.h"
#include "common/VarnelError.h"
#include "storage/CsvText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

using Rows = QList<QStringList>;

class TestCsvText : public QObject
{
    Q_OBJECT

private slots:
    void writerForm();
    void writtenFieldsLoadBack_data();
    void writtenFieldsLoadBack();
    void loading_data();
    void loading();
    void encodings_data();
    void encodings();
    void longLines_data();
    void longLines();
    void columnsOnlyGrowAndOtherCellsStay();
    void manyLoadsIntoOneTable();
    void textWithoutLinesIsEmpty_data();
    void textWithoutLinesIsEmpty();
    void fileErrors();
};

namespace {

// Flattens the whole table, row 0 included, into rows holding every column, for QCOMPARE.
Rows tableRows(const Table &table)
{
    Rows rows;
    for (int row = 0; row < table.rows(); ++row) {
        QStringList cells;
        for (int col = 0; col < table.cols(); ++col)
            cells.append(table.cell(col, row));
        rows.append(cells);
    }
    return rows;
}

} // namespace

void TestCsvText::writerForm()
{
    const Rows records{{u"Name"_s, u"Phone"_s},
                       {u"Иван"_s, u"0888123456"_s},
                       {u"a,\"b\""_s, u"two\r\nlines"_s},
                       {u"say \"hi\""_s, QString()}};
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"imptemp.csv"_s);
    CsvText::write(records, fileName);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Expected form: a UTF-8 byte-order mark and CR LF after every record. Only fields holding a
    // comma, quote or line break are quoted, inner quotes are doubled, and an empty field is
    // written as nothing.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                        "Name,Phone\r\n"
                                        "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD,0888123456\r\n"
                                        "\"a,\"\"b\"\"\",\"two\r\nlines\"\r\n"
                                        "\"say \"\"hi\"\"\",\r\n"));
}

void TestCsvText::writtenFieldsLoadBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << u"Иван Петров"_s;
    QTest::newRow("quoted with comma") << u"a,\"b\""_s;
    QTest::newRow("only quotes") << u"\"\"\""_s;
    QTest::newRow("comma at the end") << u"x,"_s;
    QTest::newRow("semicolon inside") << u"p;q"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("line break") << u"two\r\nlines"_s;
    QTest::newRow("line break first, quote last") << u"\r\nsay \"hi\""_s;
    QTest::newRow("leading blank") << u"  x"_s;
}

void TestCsvText::writtenFieldsLoadBack()
{
    QFETCH(QString, field);
    // The field stands in both a middle column and the last one, because the reader treats the
    // last field of a line differently from the others.
    const Rows records{{u"Name"_s, u"Phone"_s, u"Note"_s}, {field, u"0888123456"_s, field}};
    Table table(1);
    CsvText::fromBytes(table, CsvText::toBytes(records));
    QCOMPARE(tableRows(table), records);
}

void TestCsvText::loading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("two commas in both lines")
        << u"a,b,c\r\nd,e,f\r\n"_s << Rows{{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s, u"e"_s, u"f"_s}};
    // A candidate delimiter wins when it appears the same nonzero number of times in every line.
    // Here the comma counts 1 and 0, the semicolon 1 and 1.
    QTest::newRow("semicolon where commas differ")
        << u"a;b,c\nd;e\n"_s << Rows{{u"a"_s, u"b,c"_s}, {u"d"_s, u"e"_s}};
    QTest::newRow("commas inside quotes do not count")
        << u"\"x,y\";z\np;q"_s << Rows{{u"x,y"_s, u"z"_s}, {u"p"_s, u"q"_s}};
    // Counted outside ' quotes the bars are 1 and 2, so detection falls back to counting every
    // bar, which gives 2 and 2.
    QTest::newRow("plain counts when quoted counts differ")
        << u"'x|y'|z\na|b|c"_s << Rows{{u"'x"_s, u"y'"_s, u"z"_s}, {u"a"_s, u"b"_s, u"c"_s}};
    // Text after a quote that never closes is still counted, giving # twice in both lines.
    QTest::newRow("unclosed stretch counts")
        << u"a'b#c#d\ne#f#g"_s << Rows{{u"a'b"_s, u"c"_s, u"d"_s}, {u"e"_s, u"f"_s, u"g"_s}};
    // With one line the most frequent candidate wins, two bars against one comma, and a blank
    // second row follows.
    QTest::newRow("single line: most frequent")
        << u"a|b|c,d"_s << Rows{{u"a"_s, u"b"_s, u"c,d"_s}, {QString(), QString(), QString()}};
    // A space is not a candidate, so each line stays one field; a lone CR also ends a line.
    QTest::newRow("no candidate: one field per line")
        << u"hello world\rfoo bar"_s << Rows{{u"hello world"_s}, {u"foo bar"_s}};
    // Comma and semicolon both count 1 and 1; the comma, earlier in the candidate order, wins.
    QTest::newRow("earlier candidate wins a tie")
        << u"a,b;c\nd,e;f"_s << Rows{{u"a"_s, u"b;c"_s}, {u"d"_s, u"e;f"_s}};
    QTest::newRow("quoted line break joins lines")
        << u"n,\"two\r\nlines\",x\r\nm,y,z\r\n"_s
        << Rows{{u"n"_s, u"two\r\nlines"_s, u"x"_s}, {u"m"_s, u"y"_s, u"z"_s}};
    // c is followed by a CR, then a CR LF ends an empty line, which gives a blank row between c
    // and d.
    QTest::newRow("lines split at CR, LF and CR LF")
        << u"a\rb\nc\r\r\nd"_s << Rows{{u"a"_s}, {u"b"_s}, {u"c"_s}, {QString()}, {u"d"_s}};
    // Leading blanks are removed, but a field made only of blanks keeps one: " b" becomes "b",
    // while both " " and "  " become " ".
    QTest::newRow("leading blanks go, one blank stays")
        << u"  a, b, ,  ,x\r\n1,2,3,4,5"_s
        << Rows{{u"a"_s, u"b"_s, u" "_s, u" "_s, u"x"_s}, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}};
    QTest::newRow("text after closing quote dropped")
        << u"\"ab\"xy,c\r\n1,2"_s << Rows{{u"ab"_s, u"c"_s}, {u"1"_s, u"2"_s}};
    // The first two quotes after a read as one quote, and the third closes the field.
    QTest::newRow("run of three quotes closes")
        << u"\"a\"\"\",b\r\n1,2"_s << Rows{{u"a\""_s, u"b"_s}, {u"1"_s, u"2"_s}};
    // The quote never closes, so it swallows the rest of the text: that field and the whole second
    // line come out empty.
    QTest::newRow("unclosed quote takes the following lines and reads as empty")
        << u"1,\"b,c\r\n1,2"_s << Rows{{u"1"_s, QString()}, {QString(), QString()}};
    // In the last field the outer quotes are stripped and doubled quotes halved, even when the
    // closing quote is missing.
    QTest::newRow("last field keeps inner text, loses outer quotes")
        << u"1,\"b\"\"c\"\r\n1,\"x"_s << Rows{{u"1"_s, u"b\"c"_s}, {u"1"_s, u"x"_s}};
    QTest::newRow("last field taken whole")
        << u"1,2\r\n3,4 \"5\" 6"_s << Rows{{u"1"_s, u"2"_s}, {u"3"_s, u"4 \"5\" 6"_s}};
    QTest::newRow("trailing delimiter adds an empty field")
        << u"a,b,\r\nc,d,"_s << Rows{{u"a"_s, u"b"_s, QString()}, {u"c"_s, u"d"_s, QString()}};
    // Each vertical tab turns into CR LF inside the field, even at the very end of the text.
    QTest::newRow("vertical tab becomes CR LF")
        << u"a\u000bb,c\r\nd,e\u000b"_s << Rows{{u"a\r\nb"_s, u"c"_s}, {u"d"_s, u"e\r\n"_s}};
    QTest::newRow("vertical tab inside quotes, in a later line")
        << u"a,b\r\n\"x\u000by\",\"p\"\"\u000b\""_s
        << Rows{{u"a"_s, u"b"_s}, {u"x\r\ny"_s, u"p\"\r\n"_s}};
}

void TestCsvText::loading()
{
    QFETCH(QString, text);
    QFETCH(Rows, rows);
    Table table(1);
    CsvText::fromBytes(table, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    QCOMPARE(tableRows(table), rows);
}

void TestCsvText::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lastCell");
    const QString text = u"Име,Телефон\r\nИван,0888\r\n"_s;
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-8 with mark") << utf8 << u"0888"_s;
    // UTF-16 text built by hand from each code unit, after the byte-order mark for each byte
    // order.
    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    for (QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-16 LE") << le << u"0888"_s;
    QTest::newRow("UTF-16 BE") << be << u"0888"_s;
    // Without a byte-order mark the bytes are decoded through CodePage.
    QTest::newRow("no mark: code page") << CodePage::encode(text) << u"0888"_s;
    // A file cut short inside its last character: what was there shows as a replacement.
    QTest::newRow("UTF-8 cut inside a letter")
        << utf8.first(utf8.size() - 2) + "\xD0" << u"0888\uFFFD"_s;
    // Dropping four bytes removes the final CR LF, and one extra byte leaves half a code unit,
    // shown as a replacement character.
    QTest::newRow("UTF-16 LE with an odd byte") << le.first(le.size() - 4) + "x" << u"0888\uFFFD"_s;
}

void TestCsvText::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lastCell);
    Table table(1);
    CsvText::fromBytes(table, bytes);
    QCOMPARE(tableRows(table), (Rows{{u"Име"_s, u"Телефон"_s}, {u"Иван"_s, lastCell}}));
}

void TestCsvText::longLines_data()
{
    QTest::addColumn<int>("length");
    // Lines are looked at in blocks of characters: fields, quotes and line breaks that fall
    // just before, on and after the edges of a block.
    for (int length : {0, 1, 7, 8, 15, 16, 30, 31, 32, 33, 63, 64, 65, 100})
        QTest::addRow("%d", length) << length;
}

void TestCsvText::longLines()
{
    QFETCH(int, length);
    const QString a(length, u'Я');
    const QString b(length, u'b');
    // Four lines: plain fields, a quoted field with doubled quotes and a comma, a quoted field
    // spanning a CR LF, and a last line with no line break.
    const QString text = a + u',' + b + u"\r\n"_s                            // plain
                         + b + u",\"q,\"\""_s + a + u"\"\"\","_s + a + u'\n' // quoted, with pairs
                         + u'"' + a + u"\r\n"_s + b + u"\","_s + b + u'\r'   // a quoted line break
                         + a + u'.';                                         // no line break
    Table table(1);
    CsvText::fromBytes(table, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), QChar(u','));
    // The widest line has three fields, so shorter lines are padded with empty cells. With length
    // 0 the first row is three empty cells.
    QCOMPARE(tableRows(table), (Rows{{a, b, QString()},
                                     {b, u"q,\""_s + a + u'"', a},
                                     {a + u"\r\n"_s + b, b, QString()},
                                     {a + u'.', QString(), QString()}}));
}

void TestCsvText::columnsOnlyGrowAndOtherCellsStay()
{
    Table table(4);
    table.setRows(6);
    table.setCell(3, 1, u"kept"_s);
    table.setCell(0, 5, u"cut off"_s);
    // Loaded without a mark, so the bytes go through the code page; the text has three lines and
    // at most two fields.
    CsvText::fromBytes(table, "Name,Phone\r\nIvan,0888\r\nMaria\r\n");
    QCOMPARE(table.cols(), 4);
    // The columns stay at 4 although the text has only two, while the rows follow the text, so row
    // 5 is dropped.
    QCOMPARE(table.rows(), 3);
    // Column 3 lies outside the loaded text, so its cell survives. Loaded columns are overwritten,
    // and Maria's missing phone becomes an empty cell.
    QCOMPARE(tableRows(table), (Rows{{u"Name"_s, u"Phone"_s, QString(), QString()},
                                     {u"Ivan"_s, u"0888"_s, QString(), u"kept"_s},
                                     {u"Maria"_s, QString(), QString(), QString()}}));
    CsvText::fromBytes(table, "a,b,c,d,e,f\r\n");
    // Six fields widen the table to six columns.
    QCOMPARE(table.cols(), 6);
}

void TestCsvText::manyLoadsIntoOneTable()
{
    // Each load holds its text and a room for the fields it built from quotes; over many loads
    // the table lets go of older text, and every cell stays as it was loaded.
    Table table(1);
    for (int load = 0; load < 20; ++load) {
        const QString name = u"Склад \"Север\" %1 "_s.arg(load) + QString(40, u'я');
        QString text;
        for (int row = 0; row < 1000; ++row) {
            QString quoted = name;
            quoted.replace(u'"', u"\"\""_s);
            // The name goes into two quoted columns with its quotes doubled, so each loaded row
            // builds two fields from quotes.
            text += u"%1,\"%2\",\"%2\"\r\n"_s.arg(row).arg(quoted);
        }
        CsvText::fromBytes(table, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), QChar(u','));
        QCOMPARE(table.rows(), 1000);
        // Spot checks rows 0, 111 and so on up to 999, ten rows per load.
        for (int row = 0; row < 1000; row += 111) {
            QCOMPARE(table.cell(0, row), QString::number(row));
            QCOMPARE(table.cell(1, row), name);
            QCOMPARE(table.cell(2, row), name);
        }
    }
}

void TestCsvText::textWithoutLinesIsEmpty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("UTF-16 mark") << QByteArray("\xFF\xFE");
}

void TestCsvText::textWithoutLinesIsEmpty()
{
    QFETCH(QByteArray, bytes);
    Table table(3);
    table.setRows(4);
    table.setCell(2, 3, u"kept"_s);
    try {
        // Zero bytes, a lone UTF-8 mark and a UTF-16 mark all leave no line, which is an error.
        CsvText::fromBytes(table, bytes);
        QFAIL("no error");
    } catch (const VarnelError &error) {
        QCOMPARE(error.message(), u"File is empty"_s);
    }
    // The failed load leaves the rows, the columns and the cells as they were.
    QCOMPARE(table.rows(), 4);
    QCOMPARE(table.cols(), 3);
    QCOMPARE(table.cell(2, 3), u"kept"_s);
}

void TestCsvText::fileErrors()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"imptemp.csv"_s);
    Table table(1);
    try {
        // A missing file reports its path and the system's reason.
        CsvText::load(table, missing);
        QFAIL("no error");
    } catch (const VarnelError &error) {
        QCOMPARE(error.message(),
                 u"Cannot open file \"%1\". No such file or directory"_s.arg(missing));
    }
    const QString inMissingDir = dir.filePath(u"no/imptemp.csv"_s);
    try {
        // Writing into a folder that does not exist fails; only the start of the message is
        // checked.
        CsvText::write({{u"a"_s}}, inMissingDir);
        QFAIL("no error");
    } catch (const VarnelError &error) {
        QVERIFY2(error.message().startsWith(u"Cannot create file \"%1\". "_s.arg(inMissingDir)),
                 qPrintable(error.message()));
    }
    // write and load round-trip through a real file.
    CsvText::write({{u"x"_s, u"y"_s}, {u"1"_s, u"2"_s}}, missing);
    CsvText::load(table, missing);
    QCOMPARE(tableRows(table), (Rows{{u"x"_s, u"y"_s}, {u"1"_s, u"2"_s}}));
}

QTEST_GUILESS_MAIN(TestCsvText)
#include "tst_csvtext.moc"
