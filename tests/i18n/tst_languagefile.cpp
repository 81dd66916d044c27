/*
 * Exercises LanguageFile on byte arrays and on real files. It covers the unescape and toInt
 * helpers, the parse of parameters, constants and numbered section values, the accepted encodings,
 * and the bounds and duplicate rules that make parse throw VarnelError. It also covers the
 * non-fatal list of broken escapes and the lighter parseParameters and loadParameters, which read
 * only up to the first section. Each table-driven test pairs a _data slot, which fills the QTest
 * rows, with a slot that fetches each row and checks one call.
 */
#include "common/VarnelError.h"
#include "i18n/LanguageFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLanguageFile : public QObject
{
    Q_OBJECT

private slots:
    void unescape_data();
    void unescape();
    void toInt_data();
    void toInt();
    void structure();
    void lineEndsAndTrimming();
    void encodings_data();
    void encodings();
    void failures_data();
    void failures();
    void brokenEscapesNoted();
    void parametersOnly();
    void languageId_data();
    void languageId();
    void unreadableFiles();
};

void TestLanguageFile::unescape_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // \n unescapes to CRLF, not to a lone LF.
    QTest::newRow("line break") << u"A\\nB"_s << u"A\r\nB"_s;
    // The escaped backslash is consumed first, so the n after it stays plain: backslash-n comes
    // out as backslash-n.
    QTest::newRow("escaped backslash then n") << u"\\\\n"_s << u"\\n"_s;
    QTest::newRow("decimal code") << u"\\65"_s << u"A"_s;
    // \32 yields a blank that trimming does not remove, which is the way to keep a trailing space.
    QTest::newRow("decimal code keeps blank") << u"Test:\\32"_s << u"Test: "_s;
    QTest::newRow("code zero-padded") << u"x\\09y"_s << u"x\ty"_s;
    // A code takes exactly two digits: \65 becomes A and the third digit, 5, stays as text.
    QTest::newRow("three digits take two") << u"\\655"_s << u"A5"_s;
    QTest::newRow("tab") << u"a\\tb"_s << u"a\tb"_s;
    // Unknown escapes, a lone trailing backslash and an incomplete code are all kept as written.
    QTest::newRow("unknown escape stays") << u"a\\xb"_s << u"a\\xb"_s;
    QTest::newRow("backslash at end stays") << u"ab\\"_s << u"ab\\"_s;
    QTest::newRow("one digit at end stays") << u"ab\\6"_s << u"ab\\6"_s;
    QTest::newRow("digit then letter stays") << u"\\6x"_s << u"\\6x"_s;
    QTest::newRow("capital N is not a break") << u"a\\Nb"_s << u"a\\Nb"_s;
    QTest::newRow("escapes in a row") << u"\\\\\\n\\t"_s << u"\\\r\n\t"_s;
    QTest::newRow("plain") << u"Тест"_s << u"Тест"_s;
}

void TestLanguageFile::unescape()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(LanguageFile::unescape(value), expected);
}

void TestLanguageFile::toInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Only a whole, in-range integer counts; anything else, overflow included, gives 0.
    QTest::newRow("plain") << u"12"_s << 12;
    QTest::newRow("leading zeros") << u"00000012"_s << 12;
    QTest::newRow("plus sign") << u"+7"_s << 7;
    QTest::newRow("negative") << u"-3"_s << -3;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("sign only") << u"-"_s << 0;
    QTest::newRow("letters") << u"abc"_s << 0;
    QTest::newRow("trailing letter") << u"12a"_s << 0;
    QTest::newRow("inner blank") << u"1 2"_s << 0;
    QTest::newRow("largest") << u"2147483647"_s << 2147483647;
    QTest::newRow("overflow") << u"2147483648"_s << 0;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int before
    // negation.
    QTest::newRow("smallest") << u"-2147483648"_s << int(-2147483647 - 1);
    QTest::newRow("far overflow") << u"99999999999999999999"_s << 0;
}

void TestLanguageFile::toInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(LanguageFile::toInt(text), expected);
}

void TestLanguageFile::structure()
{
    // Lines before the first section are parameters. Sections are named in brackets and hold
    // ID=value pairs, and only positive integer IDs are kept.
    const QByteArray text = "; comment\r\n"
                            "LANGID=2057\r\n"
                            "Author = Somebody \\n\r\n"
                            "=orphan\r\n"
                            "[$Constants]\r\n"
                            "SOpen=Open\\tnow\r\n"
                            "[ formgsm ]\r\n"
                            "00000012=Test now\r\n"
                            "3 = Connect \r\n"
                            "0=zero is ignored\r\n"
                            "-4=negative is ignored\r\n"
                            "Caption=not an integer counts as 0\r\n"
                            "no equals sign\r\n"
                            "=5\r\n"
                            "7=a=b\r\n"
                            "8=\r\n"
                            "[]\r\n"
                            "[unclosed\r\n"
                            "9=still FormGSM\r\n"
                            "[AdminForm]\r\n"
                            "12=Admin twelve\r\n"
                            "[FORMGSM]\r\n"
                            "10=again FormGSM\r\n";
    const LanguageFile file = LanguageFile::parse(text);

    QCOMPARE(file.languageId(), 2057);
    // Parameters are taken as written: no escapes.
    QCOMPARE(file.parameter(u"Author"), u"Somebody \\n"_s);
    // LANGID and Author; the line with an empty key is dropped.
    QCOMPARE(file.parameters().size(), 2);
    // Constant names are stored in lower case and their values unescaped, unlike parameters.
    QCOMPARE(file.constants().value(u"sopen"_s), u"Open\tnow"_s);

    // Section names match ignoring case and blanks inside the brackets, and leading zeros in an ID
    // are dropped.
    QCOMPARE(file.value(u"FormGSM", 12), u"Test now"_s);
    // Blanks around key and value are trimmed.
    QCOMPARE(file.value(u"FormGSM", 3), u"Connect"_s);
    // Only the first = splits key from value.
    QCOMPARE(file.value(u"FormGSM", 7), u"a=b"_s);
    // An empty value still counts as present.
    QVERIFY(file.hasValue(u"FormGSM", 8));
    QCOMPARE(file.value(u"FormGSM", 8), QString());
    // "[]" and the unclosed header leave the current section unchanged.
    QCOMPARE(file.value(u"FormGSM", 9), u"still FormGSM"_s);
    // A repeated header, in any case, adds to the same section.
    QCOMPARE(file.value(u"FormGSM", 10), u"again FormGSM"_s);
    QVERIFY(!file.hasValue(u"FormGSM", 0));
    // The line "=5" has an empty key, so 5 is not an ID anywhere.
    QVERIFY(!file.hasValue(u"FormGSM", 5));
    QCOMPARE(file.value(u"AdminForm", 12), u"Admin twelve"_s);
    // FormGSM's 3 does not leak into AdminForm, nor AdminForm's 12 into a section never written.
    QVERIFY(!file.hasValue(u"AdminForm", 3));
    QVERIFY(!file.hasValue(u"ClientsForm", 12));
}

void TestLanguageFile::lineEndsAndTrimming()
{
    // LF only, CR only, blanks and control characters around lines.
    const QByteArray text = "LANGID=5\n"
                            "[LogForm]\r"
                            " \t 1=Log\x01 \n"
                            "\x0b 2 \t=\t two words \r\n"
                            "\n\r\n";
    const LanguageFile file = LanguageFile::parse(text);
    QCOMPARE(file.languageId(), 5);
    // The \x01 after Log and the vertical tab before 2 are trimmed like blanks.
    QCOMPARE(file.value(u"LogForm", 1), u"Log"_s);
    // Tabs around the = are trimmed, but the blank between the two words stays.
    QCOMPARE(file.value(u"LogForm", 2), u"two words"_s);
}

void TestLanguageFile::encodings_data()
{
    // The expected text; the rows carry it in four encodings.
    const QString text = u"LANGID=1026\r\n[ClientsForm]\r\n1=Клиенти „№“\r\n"_s;
    QTest::addColumn<QByteArray>("bytes");
    // The same text in the single-byte encoding the row name gives; with no mark, the parser falls
    // back to that encoding.
    QTest::newRow("windows-1251 without mark") << QByteArray(
        "LANGID=1026\r\n[ClientsForm]\r\n1=\xCA\xEB\xE8\xE5\xED\xF2\xE8 \x84\xB9\x93\r\n");
    // With a byte order mark, the parser reads UTF-8 or UTF-16 of either byte order instead.
    QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QStringEncoder le(QStringConverter::Utf16LE);
    QTest::newRow("utf-16 le mark") << QByteArray("\xFF\xFE") + QByteArray(le.encode(text));
    QStringEncoder be(QStringConverter::Utf16BE);
    QTest::newRow("utf-16 be mark") << QByteArray("\xFE\xFF") + QByteArray(be.encode(text));
}

void TestLanguageFile::encodings()
{
    QFETCH(QByteArray, bytes);
    const LanguageFile file = LanguageFile::parse(bytes);
    QCOMPARE(file.languageId(), 1026);
    QCOMPARE(file.value(u"ClientsForm", 1), u"Клиенти „№“"_s);
}

void TestLanguageFile::failures_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("duplicate id")
        << QByteArray("LANGID=2\r\n[FormGSM]\r\n3=a\r\n3=b\r\n")
        << u"Loading translations failed.\nLine 3: Duplicate property value translation ID (3)"_s;
    QTest::newRow("duplicate through leading zeros")
        << QByteArray("[FormGSM]\r\n12=a\r\n; gap\r\n\r\n0012=b\r\n")
        << u"Loading translations failed.\nLine 4: Duplicate property value translation ID (12)"_s;
    // [logform] reopens LogForm, so its 1 collides with the first 1 even though FormGSM came
    // between them.
    QTest::newRow("duplicate across repeated section")
        << QByteArray("[LogForm]\n1=a\n[FormGSM]\n1=b\n[logform]\n1=c\n")
        << u"Loading translations failed.\nLine 5: Duplicate property value translation ID (1)"_s;
    QTest::newRow("constant name not an identifier")
        << QByteArray("[$CONSTANTS]\r\nok_1=x\r\n1st=y\r\n")
        << u"Loading translations failed.\nLine 2: Invalid constant name (1st)"_s;
    // A blank inside the name means it is not an identifier.
    QTest::newRow("constant name with blank")
        << QByteArray("[$constants]\r\nmy name=y\r\n")
        << u"Loading translations failed.\nLine 1: Invalid constant name (my name)"_s;
    // Constant names collide ignoring case; the message reports the later spelling on its own
    // line, index 5.
    QTest::newRow("constant repeated")
        << QByteArray("[$Constants]\r\nName=x\r\n[FormGSM]\r\n1=a\r\n[$CONSTANTS]\r\nNAME=y\r\n")
        << u"Loading translations failed.\nLine 5: Duplicate constant name (NAME)"_s;
    QByteArray sections;
    for (int n = 0; n <= LanguageFile::kMaxSectionLines; ++n)
        sections += "[S" + QByteArray::number(n) + "]\n1=a\n";
    QTest::newRow("too many sections")
        << sections
        << u"Loading translations failed.\nLine 2048: Too many sections (more than 1024)"_s;
    QByteArray entries("[FormGSM]\n");
    for (int id = 1; id <= LanguageFile::kMaxEntries + 1; ++id)
        entries += QByteArray::number(id) + "=x\n";
    QTest::newRow("too many entries")
        << entries
        << u"Loading translations failed.\nLine 65537: Too many entries (more than 65536)"_s;
    QTest::newRow("line too long")
        << "[FormGSM]\n1=" + QByteArray(LanguageFile::kMaxLineChars, 'x') + "\n2=y\n"
        << u"Loading translations failed.\nLine 1: Line too long (more than 65536 characters)"_s;
}

void TestLanguageFile::failures()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    // Reaching QFAIL means parse returned instead of throwing.
    try {
        LanguageFile::parse(text);
        QFAIL("the file loaded");
    } catch (const VarnelError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestLanguageFile::brokenEscapesNoted()
{
    // Broken escapes: \N in a constant, a lone trailing backslash, then kMaxFaultsListed more
    // lines of \q, so there are more faults than get listed.
    QByteArray text("[$CONSTANTS]\r\nname=a\\Nb\r\n[FormGSM]\r\n1=fine\\32\r\n2=tail\\\r\n");
    for (int id = 3; id < 3 + LanguageFile::kMaxFaultsListed; ++id)
        text += QByteArray::number(id) + "=\\q\r\n";
    const LanguageFile file = LanguageFile::parse(text);
    // A broken escape leaves its text as written, while the valid \32 in the same file still
    // unescapes.
    QCOMPARE(file.constants().value(u"name"_s), u"a\\Nb"_s);
    QCOMPARE(file.value(u"FormGSM", 1), u"fine "_s);
    QCOMPARE(file.value(u"FormGSM", 2), u"tail\\"_s);
    QCOMPARE(file.value(u"FormGSM", 3), u"\\q"_s);
    // Listed up to the bound, each with its line.
    QCOMPARE(file.faults().size(), LanguageFile::kMaxFaultsListed);
    // Fault lines also count from zero: the constant sits on the second physical line.
    QCOMPARE(file.faults().at(0), u"Line 1: broken escape (\\N), shown as written"_s);
    QCOMPARE(file.faults().at(1), u"Line 4: broken escape (\\), shown as written"_s);
    QCOMPARE(file.faults().at(2), u"Line 5: broken escape (\\q), shown as written"_s);
}

void TestLanguageFile::parametersOnly()
{
    // The reader of parameters stops at the first section, so faults after it do not matter,
    // and a LANGID written after a section is no parameter.
    const QByteArray text = "LANGID=7\r\n[FormGSM]\r\n1=a\r\n1=b\r\nLANGID=9\r\n";
    // Reading stops at [FormGSM], so the duplicate ID 1 below it is never seen and the later
    // LANGID is not taken.
    const LanguageFile file = LanguageFile::parseParameters(text);
    QCOMPARE(file.languageId(), 7);
    QVERIFY(!file.hasValue(u"FormGSM", 1));
    // A full parse of the same bytes meets the duplicate and throws.
    QVERIFY_THROWS_EXCEPTION(VarnelError, LanguageFile::parse(text));

    // With no line before the first section, the ID stays 0.
    QCOMPARE(LanguageFile::parseParameters("[FormGSM]\r\nLANGID=9\r\n").languageId(), 0);
}

void TestLanguageFile::languageId_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("id");
    // 0 stands for no usable language ID.
    QTest::newRow("missing") << QByteArray("Name=English\r\n") << 0;
    QTest::newRow("not an integer") << QByteArray("LANGID=en\r\n") << 0;
    QTest::newRow("blanks around") << QByteArray("  LANGID  =  2057 \r\n") << 2057;
    QTest::newRow("leading zeros") << QByteArray("LANGID=0002\r\n") << 2;
    // The LANGID key is matched case-sensitively, unlike section names.
    QTest::newRow("key case matters") << QByteArray("langid=5\r\n") << 0;
    // A repeated LANGID takes the last value.
    QTest::newRow("later wins") << QByteArray("LANGID=5\r\nLANGID=6\r\n") << 6;
}

void TestLanguageFile::languageId()
{
    QFETCH(QByteArray, text);
    QFETCH(int, id);
    QCOMPARE(LanguageFile::parseParameters(text).languageId(), id);
}

void TestLanguageFile::unreadableFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(u"missing.lng"_s);
    // Both load and loadParameters throw on a missing file.
    QVERIFY_THROWS_EXCEPTION(VarnelError, LanguageFile::load(missing));
    try {
        LanguageFile::loadParameters(missing);
        QFAIL("a missing file loaded");
    } catch (const VarnelError &e) {
        // The message starts with the open-failure prefix and the quoted path; the system's reason
        // follows and is not checked.
        QVERIFY(e.message().startsWith(u"Cannot open file \""_s + missing + u"\". "_s));
    }

    const QString huge = dir.filePath(u"huge.lng"_s);
    QFile file(huge);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("LANGID=2\r\n") > 0);
    // Grows the file past kMaxFileSize with zero fill, leaving the LANGID line at its start.
    QVERIFY(file.resize(LanguageFile::kMaxFileSize + 1));
    file.close();
    // One byte over the bound is refused.
    QVERIFY_THROWS_EXCEPTION(VarnelError, LanguageFile::loadParameters(huge));

    // Exactly kMaxFileSize is accepted, so the bound is inclusive; resize works on the closed file
    // by its name.
    QVERIFY(file.resize(LanguageFile::kMaxFileSize));
    QCOMPARE(LanguageFile::loadParameters(huge).languageId(), 2);
}

QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_languagefile.moc"
