/*
 * Checks the tagged value encoding of grid property values in both directions. In the first three
 * tests each row is written through a GridValueWriter under the property name P, and valueBytes
 * cuts off the name prefix. The remaining bytes must match the expected hex exactly, and then a
 * GridValueReader built on those bytes must return the original value and leave nothing unread.
 * Two further tables drive the reader alone. One holds forms the writer does not produce but the
 * reader must accept; the other holds inputs that must throw a VarnelError with a given message,
 * and Kind picks the read method each row calls.
 */
#include "common/VarnelError.h"
#include "storage/GridValueReader.h"
#include "storage/GridValueWriter.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Selects the reader method a data row exercises; Set appears only in the rejection table, where
// it leads to readSet.
enum class Kind { Integer, String, Boolean, Color, Ident, Set };
// Registers Kind with the meta-type system so QTest::addColumn<Kind> and QFETCH can store and
// fetch it.
Q_DECLARE_METATYPE(Kind)

// The tagged value encoding: smallest integer tag, the string tag rule, colours by name or
// number, and that the reader takes back every form it must accept.
class TestGridValues : public QObject
{
    Q_OBJECT

private slots:
    void integers_data();
    void integers();
    void strings_data();
    void strings();
    void colors_data();
    void colors();
    void readerAcceptsEveryForm_data();
    void readerAcceptsEveryForm();
    void readerRejects_data();
    void readerRejects();
};

namespace {

// The value bytes a writer puts after the property name "P".
QByteArray valueBytes(const std::function<void(GridValueWriter &)> &write)
{
    GridValueWriter writer;
    write(writer);
    // take() hands over everything written so far, name prefix included.
    const QByteArray out = writer.take();
    // The two-byte prefix for the name P must lead the output; mid(2) then keeps only the tag and
    // value bytes the rows spell out.
    Q_ASSERT(out.startsWith(QByteArray("\x01P", 2)));
    return out.mid(2);
}

} // namespace

void TestGridValues::integers_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QByteArray>("bytes");
    // Rows sit on each boundary of the smallest-tag rule: tag 02 carries one signed byte for
    // -128..127, tag 03 two bytes low byte first for -32768..32767, and tag 04 four bytes for the
    // rest. For example, 128 no longer fits a signed byte, so it becomes 03 followed by 0x0080 as
    // 80 00.
    QTest::newRow("0") << 0 << QByteArray::fromHex("0200");
    QTest::newRow("127") << 127 << QByteArray::fromHex("027f");
    QTest::newRow("-128") << -128 << QByteArray::fromHex("0280");
    QTest::newRow("128") << 128 << QByteArray::fromHex("038000");
    QTest::newRow("-129") << -129 << QByteArray::fromHex("037fff");
    QTest::newRow("32767") << 32767 << QByteArray::fromHex("03ff7f");
    QTest::newRow("32768") << 32768 << QByteArray::fromHex("0400800000");
    // 65535 fits two unsigned bytes but not a signed 16-bit value, so it takes the four-byte form
    // ff ff 00 00.
    QTest::newRow("65535") << 65535 << QByteArray::fromHex("04ffff0000");
    // -32769 is one below the two-byte range; 0xFFFF7FFF written low byte first gives ff 7f ff ff.
    QTest::newRow("-32769") << -32769 << QByteArray::fromHex("04ff7fffff");
    QTest::newRow("int32 min") << std::numeric_limits<qint32>::min()
                               << QByteArray::fromHex("0400000080");
}

void TestGridValues::integers()
{
    QFETCH(qint32, value);
    QFETCH(QByteArray, bytes);
    // The writer must pick exactly the expected tag and width; the reader then decodes the same
    // bytes, and remaining() of 0 proves it consumed the whole value and no more.
    QCOMPARE(valueBytes([&](GridValueWriter &w) { w.integerProperty("P", value); }), bytes);
    GridValueReader reader(bytes);
    QCOMPARE(reader.readInteger(), value);
    QCOMPARE(reader.remaining(), 0);
}

void TestGridValues::strings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");
    // readBack differs from text only where the written form cannot hold the input, as with
    // unpaired surrogates.
    const auto row = [](const char *name, const QString &text, const QByteArray &bytes,
                        const QString &readBack) {
        QTest::newRow(name) << text << bytes << readBack;
    };
    // Plain ASCII up to 255 characters takes tag 06 with a one-byte length, so ten digits give 06
    // 0a and then the digits.
    row("ten ASCII digits", u"0123456789"_s, QByteArray::fromHex("060a30313233343536373839"),
        u"0123456789"_s);
    // For text beyond ASCII the rows choose UTF-8 (tag 14, four-byte byte count) exactly where it
    // is shorter than UTF-16 (tag 12, four-byte count of 16-bit units). Иван is 8 bytes either way
    // and stays UTF-16 with count 4, while Иван 5 is 10 UTF-8 bytes against 12 and goes to UTF-8
    // with length 10.
    row("four Cyrillic letters: UTF-16", u"Иван"_s,
        QByteArray::fromHex("12040000001804320430043d04"), u"Иван"_s);
    row("Cyrillic, blank and digit: UTF-8", u"Иван 5"_s,
        QByteArray::fromHex("140a000000d098d0b2d0b0d0bd2035"), u"Иван 5"_s);
    // At 256 ASCII characters the one-byte length no longer fits, so tag 0c with the four-byte
    // length 0x100 is used; the next row at 255 is the last short form.
    row("256 ASCII: long string", QString(256, u'7'),
        QByteArray::fromHex("0c00010000") + QByteArray(256, '7'), QString(256, u'7'));
    row("255 ASCII: short string", QString(255, u'7'),
        QByteArray::fromHex("06ff") + QByteArray(255, '7'), QString(255, u'7'));
    row("Latin accent: UTF-8", u"caf\u00e9s"_s, QByteArray::fromHex("1406000000636166c3a973"),
        u"caf\u00e9s"_s);
    // An empty string goes to the UTF-16 form with a zero count rather than to the short ASCII
    // form.
    row("empty: UTF-16", QString(), QByteArray::fromHex("1200000000"), QString());
    // The surrogate pair becomes one four-byte UTF-8 sequence, so ab plus the emoji is 6 bytes
    // against 8 in UTF-16.
    row("pair of surrogates: UTF-8", u"ab\U0001F600"_s,
        QByteArray::fromHex("140600000061"
                            "62f09f9880"),
        u"ab\U0001F600"_s);
    // Files written so far hold '?' for a surrogate without its partner, which can make a
    // text plain ASCII.
    row("ASCII and an unpaired high surrogate: '?'", u"ab"_s + QChar(0xD800),
        QByteArray::fromHex("0603") + "ab?", u"ab?"_s);
    // An unpaired surrogate anywhere is replaced by '?', so with only ASCII around it the text
    // falls back to the short ASCII form and reads back with the question mark.
    row("unpaired low surrogate first", QChar(0xDC00) + u"ab"_s,
        QByteArray::fromHex("0603") + "?ab", u"?ab"_s);
    // Two high surrogates that do not pair become two '?' bytes; the Cyrillic letters keep the
    // text in UTF-8, at 6 bytes against 8.
    row("Cyrillic and two high surrogates", u"Ив"_s + QChar(0xD83D) + QChar(0xD83D),
        QByteArray::fromHex("1406000000d098d0b23f3f"), u"Ив??"_s);
}

void TestGridValues::strings()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    QCOMPARE(valueBytes([&](GridValueWriter &w) { w.stringProperty("P", text); }), bytes);
    GridValueReader reader(bytes);
    // readBack is expected rather than text because the '?' replacements cannot be undone.
    QCOMPARE(reader.readString(), readBack);
    QCOMPARE(reader.remaining(), 0);
}

void TestGridValues::colors_data()
{
    QTest::addColumn<qint32>("color");
    QTest::addColumn<QByteArray>("bytes");
    // A colour with a known name is written as an identifier: tag 07, a one-byte length and the
    // name, for plain colours and system values alike.
    QTest::newRow("clBlack") << 0
                             << QByteArray("\x07\x07"
                                           "clBlack");
    QTest::newRow("clSkyBlue") << 0xF0CAA6
                               << QByteArray("\x07\x09"
                                             "clSkyBlue");
    QTest::newRow("clWindow") << qint32(0xFF000005)
                              << QByteArray("\x07\x08"
                                            "clWindow");
    QTest::newRow("clMenuBar") << qint32(0xFF00001E)
                               << QByteArray("\x07\x09"
                                             "clMenuBar");
    QTest::newRow("clNone") << 0x1FFFFFFF
                            << QByteArray("\x07\x06"
                                          "clNone");
    QTest::newRow("clDefault") << 0x20000000
                               << QByteArray("\x07\x09"
                                             "clDefault");
    // A value with no name is written as a four-byte integer, tag 04, low byte first.
    QTest::newRow("unnamed plain colour") << 0x123456 << QByteArray::fromHex("0456341200");
    QTest::newRow("unnamed system colour 25")
        << qint32(0xFF000019) << QByteArray::fromHex("04190000ff");
}

void TestGridValues::colors()
{
    QFETCH(qint32, color);
    QFETCH(QByteArray, bytes);
    QCOMPARE(valueBytes([&](GridValueWriter &w) { w.colorProperty("P", color); }), bytes);
    GridValueReader reader(bytes);
    QCOMPARE(reader.readColor(), color);
}

void TestGridValues::readerAcceptsEveryForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("expected");
    // The writer would put 5 in one byte, but the reader must take an integer of any width.
    QTest::newRow("int in 4 bytes") << QByteArray::fromHex("0405000000") << Kind::Integer << u"5"_s;
    QTest::newRow("int in 2 bytes") << QByteArray::fromHex("03fbff") << Kind::Integer << u"-5"_s;
    // Tag 06 bytes are read as 8-bit text in the reader's code page, so these three bytes give the
    // expected Cyrillic letters.
    QTest::newRow("8-bit string in the code page")
        << QByteArray::fromHex("0603c8e2e0") << Kind::String << u"Ива"_s;
    QTest::newRow("long 8-bit string")
        << QByteArray::fromHex("0c02000000c8e2") << Kind::String << u"Ив"_s;
    // A UTF-16 form holding only ASCII must still be read as 16-bit units, two bytes each.
    QTest::newRow("UTF-16 string with odd alignment ASCII")
        << QByteArray::fromHex("120200000041004200") << Kind::String << u"AB"_s;
    // A boolean may come as the bare True tag or as an identifier naming true or false.
    QTest::newRow("True tag as boolean") << QByteArray::fromHex("09") << Kind::Boolean << u"true"_s;
    QTest::newRow("identifier as boolean") << QByteArray("\x07\x05"
                                                         "false")
                                           << Kind::Boolean << u"false"_s;
    // Colour names match regardless of case, and a colour may also come as an integer of any
    // width.
    QTest::newRow("colour identifier in other case") << QByteArray("\x07\x05"
                                                                   "CLRED")
                                                     << Kind::Color << u"255"_s;
    QTest::newRow("colour as 1-byte int") << QByteArray::fromHex("0205") << Kind::Color << u"5"_s;
    // Read as an identifier, the bare True tag gives the word True.
    QTest::newRow("True tag as identifier")
        << QByteArray::fromHex("09") << Kind::Ident << u"True"_s;
}

void TestGridValues::readerAcceptsEveryForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QFETCH(QString, expected);
    GridValueReader reader(bytes);
    QString got;
    if (kind == Kind::Integer)
        got = QString::number(reader.readInteger());
    else if (kind == Kind::String)
        got = reader.readString();
    else if (kind == Kind::Boolean)
        got = reader.readBoolean() ? u"true"_s : u"false"_s;
    else if (kind == Kind::Color)
        got = QString::number(reader.readColor());
    else
        got = QString::fromLatin1(reader.readIdentifier());
    QCOMPARE(got, expected);
    // remaining() of 0 checks that each accepted form is consumed to its last byte.
    QCOMPARE(reader.remaining(), 0);
}

void TestGridValues::readerRejects_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    // A wrong tag or an unknown name must give the invalid-value message, while bytes that end
    // before the value does must give the stream read message.
    const QString invalid = ErrorText::kInvalidPropertyValue.text();
    const QString readError = ErrorText::kStreamRead.text();
    QTest::newRow("string where integer")
        << QByteArray::fromHex("060131") << Kind::Integer << invalid;
    // Tag 05 is not among the tags the reader takes.
    QTest::newRow("unknown tag 5") << QByteArray::fromHex("0500") << Kind::Integer << invalid;
    QTest::newRow("integer where string") << QByteArray::fromHex("0201") << Kind::String << invalid;
    QTest::newRow("unknown colour name") << QByteArray("\x07\x06"
                                                       "clPink")
                                         << Kind::Color << invalid;
    QTest::newRow("identifier not a boolean") << QByteArray("\x07\x03"
                                                            "Yes")
                                              << Kind::Boolean << invalid;
    // Tag 04 promises four bytes, but only three follow.
    QTest::newRow("int cut short") << QByteArray::fromHex("04010203") << Kind::Integer << readError;
    QTest::newRow("no tag at all") << QByteArray() << Kind::Integer << readError;
    QTest::newRow("string longer than the bytes")
        << QByteArray::fromHex("0605414243") << Kind::String << readError;
    // Lengths far beyond the bytes present, whether 0x7fffffff or a long length that reads as
    // negative, must end in the same read error as any other length that runs past the end.
    QTest::newRow("UTF-8 length of 2 GB")
        << QByteArray::fromHex("14ffffff7f41") << Kind::String << readError;
    QTest::newRow("negative long length")
        << QByteArray::fromHex("0cffffffff41") << Kind::String << readError;
    // A count of 0x7fffffff units would need twice that many bytes, more than a signed 32-bit size
    // holds; it must still end in the read error.
    QTest::newRow("UTF-16 count of 2 G units")
        << QByteArray::fromHex("12ffffff7f4100") << Kind::String << readError;
    // Two units need four bytes, but only three follow.
    QTest::newRow("UTF-16 odd byte short")
        << QByteArray::fromHex("1202000000410042") << Kind::String << readError;
    // The set names fsBold, but the bytes end before the set is closed.
    QTest::newRow("set without its end") << QByteArray("\x0b\x06"
                                                       "fsBold")
                                         << Kind::Set << readError;
}

void TestGridValues::readerRejects()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    GridValueReader reader(bytes);
    try {
        if (kind == Kind::Integer)
            reader.readInteger();
        else if (kind == Kind::String)
            reader.readString();
        else if (kind == Kind::Boolean)
            reader.readBoolean();
        else if (kind == Kind::Color)
            reader.readColor();
        else
            reader.readSet();
        // Reaching this line means the read returned without throwing, which fails the row; an
        // exception of another type is not caught here.
        QFAIL("no error");
    } catch (const VarnelError &error) {
        // The message is compared in full, so changing the error texts changes these rows too.
        QCOMPARE(error.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestGridValues)
#include "tst_gridvalues.moc"
