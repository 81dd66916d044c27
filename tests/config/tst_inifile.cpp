/*
 * Checks IniFile, which reads and writes 32-bit integers and booleans under a section and key of
 * an INI-style file. writeFixture puts each data row's bytes into its own file in one temporary
 * folder, an IniFile is built on that path, and readInteger or writeInteger is called. Written
 * files are compared byte for byte. The read rows cover name matching, number syntax and which
 * duplicate wins. The write rows cover where new lines go and which bytes and line endings stay as
 * they were. The last test makes the write fail and checks the VarnelError text.
 */
#include "common/VarnelError.h"
#include "config/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void readInteger_data();
    void readInteger();
    void readBoolAnyNonZeroIsTrue();
    void writeInteger_data();
    void writeInteger();
    void writeFailureNamesFullPath();

private:
    // Writes the fixture under the data row's name; a null content leaves no file.
    QString writeFixture(const QByteArray &content,
                         const QString &name = QString::fromUtf8(QTest::currentDataTag()));
    // Returns an empty array when the file cannot be opened.
    static QByteArray contents(const QString &fileName);

    // One folder serves the whole test object, so each fixture is named after its data tag to keep
    // the rows apart.
    QTemporaryDir m_dir;
};

QString TestIniFile::writeFixture(const QByteArray &content, const QString &name)
{
    const QString fileName = m_dir.filePath(name + u".ini"_s);
    // Removing the file first means a null content leaves no file, even if one of that name is
    // already there.
    QFile::remove(fileName);
    // QByteArray() is null but QByteArray("") is not. The first leaves no file and the second
    // writes an empty one, which is what the 'creates the file' and 'empty file' rows rely on.
    if (!content.isNull()) {
        QFile file(fileName);
        // A fixture that cannot be written stops the whole run with qFatal.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write fixture");
    }
    return fileName;
}

QByteArray TestIniFile::contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint32>("defaultValue");
    QTest::addColumn<qint32>("expected");

    const QString port = u"PORT"_s;
    const QString com = u"COM"_s;
    QTest::newRow("no file") << QByteArray() << port << com << 5 << 5;
    // Section and key names match regardless of letter case, and lines may end in \r\n or \n.
    QTest::newRow("lower-case section and key")
        << QByteArray("[port]\r\ncom=4\r\n") << port << com << 0 << 4;
    QTest::newRow("missing key") << QByteArray("[Port]\r\nBAUD=4\r\n") << port << com << 7 << 7;
    // A key counts only under its own section. Under another section, or before any section, the
    // default comes back.
    QTest::newRow("key of another section")
        << QByteArray("[Other]\r\nCOM=3\r\n[Port]\r\n") << port << com << 0 << 0;
    QTest::newRow("key before any section") << QByteArray("COM=3\r\n") << port << com << 0 << 0;
    QTest::newRow("hex zero") << QByteArray("[Port]\nCOM=0x0\n") << port << com << 1 << 0;
    QTest::newRow("hex") << QByteArray("[Port]\nCOM=0x1F\n") << port << com << 0 << 31;
    QTest::newRow("hex upper-case prefix")
        << QByteArray("[Port]\nCOM=0XaB\n") << port << com << 0 << 171;
    // The value is taken as 32 bits in two's complement, so 0xFFFFFFFF gives -1 and 0xaB gives
    // 171.
    QTest::newRow("hex all ones is -1")
        << QByteArray("[Port]\nCOM=0xFFFFFFFF\n") << port << com << 0 << -1;
    // A value that does not fit in 32 bits, a bare prefix, a word, trailing text or an empty value
    // each give the default.
    QTest::newRow("hex beyond 32 bits")
        << QByteArray("[Port]\nCOM=0x100000000\n") << port << com << 9 << 9;
    QTest::newRow("bare hex prefix") << QByteArray("[Port]\nCOM=0x\n") << port << com << 9 << 9;
    QTest::newRow("word") << QByteArray("[Port]\nCOM=yes\n") << port << com << 1 << 1;
    QTest::newRow("trailing text") << QByteArray("[Port]\nCOM=12abc\n") << port << com << 2 << 2;
    QTest::newRow("empty value") << QByteArray("[Port]\nCOM=\n") << port << com << 3 << 3;
    QTest::newRow("negative") << QByteArray("[Port]\nCOM=-5\n") << port << com << 0 << -5;
    // -2147483648 fits exactly, while 2147483648 is one past INT32_MAX and gives the default.
    QTest::newRow("int32 min") << QByteArray("[Port]\nCOM=-2147483648\n") << port << com << 0
                               << std::numeric_limits<qint32>::min();
    QTest::newRow("beyond int32") << QByteArray("[Port]\nCOM=2147483648\n") << port << com << 6
                                  << 6;
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ Port ]  \r\n  COM  =  7  \r\n") << port << com << 0 << 7;
    QTest::newRow("quoted value") << QByteArray("[Port]\nCOM=\"8\"\n") << port << com << 0 << 8;
    // Of two sections whose names differ only in case, the first is read.
    QTest::newRow("first of two sections wins")
        << QByteArray("[Port]\nCOM=1\n[PORT]\nCOM=2\n") << port << com << 0 << 1;
    QTest::newRow("last line without ending")
        << QByteArray("[Port]\nCOM=9") << port << com << 0 << 9;
    // The first COM line decides. '1=2' is not a number, so the default 4 comes back and the later
    // COM=3 is not used.
    QTest::newRow("value with equals sign")
        << QByteArray("[Port]\nCOM=1=2\nCOM=3\n") << port << com << 4 << 4;
    // The section name is written as 8-bit bytes, and the test expects them to match the given
    // Unicode name regardless of case.
    QTest::newRow("8-bit section name, other case")
        << QByteArray("[\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8]\nN=3\n") << u"НАСТРОЙКИ"_s << u"n"_s
        << 0 << 3;
    // The length is given because the literal starts with a NUL byte, which would otherwise end it
    // at once. No line forms a Port section, so the default comes back.
    QTest::newRow("garbage bytes")
        << QByteArray("\x00\xFF[\x01]\n=\n\xFE==\n", 12) << port << com << 11 << 11;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(qint32, defaultValue);
    QFETCH(qint32, expected);
    const IniFile ini(writeFixture(content));
    QCOMPARE(ini.readInteger(section, key, defaultValue), expected);
}

void TestIniFile::readBoolAnyNonZeroIsTrue()
{
    // This test has no data row, so the fixture needs an explicit name.
    const IniFile ini(writeFixture("[S]\nA=0\nB=-3\nC=1\nD=x\n", u"bool"_s));
    QCOMPARE(ini.readBool(u"S", u"A", true), false);
    QCOMPARE(ini.readBool(u"S", u"B", false), true);
    QCOMPARE(ini.readBool(u"S", u"C", false), true);
    // 'x' is not a number, so D gives whatever default is passed, true or false.
    QCOMPARE(ini.readBool(u"S", u"D", true), true);
    QCOMPARE(ini.readBool(u"S", u"D", false), false);
}

void TestIniFile::writeInteger_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file at all
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QByteArray>("after");

    const QString s = u"Settings"_s;
    const QString k = u"NextAlarm"_s;
    // A missing file is created holding the section header and the key, both ending in \r\n.
    QTest::newRow("creates the file")
        << QByteArray() << s << k << 5 << QByteArray("[Settings]\r\nNextAlarm=5\r\n");
    QTest::newRow("empty file") << QByteArray("") << s << k << 5
                                << QByteArray("[Settings]\r\nNextAlarm=5\r\n");
    // A missing section is appended after everything else, with the comment line kept.
    QTest::newRow("adds the section after the rest")
        << QByteArray("; operator's note\r\n[Port]\r\nCOM=1\r\n") << s << k << -2
        << QByteArray("; operator's note\r\n[Port]\r\nCOM=1\r\n[Settings]\r\nNextAlarm=-2\r\n");
    // A key that differs only in case is replaced in place, keeping the section's and key's own
    // spelling.
    QTest::newRow("replaces a key of other letter case, keeps its spelling")
        << QByteArray("[settings]\r\nnextalarm=4\r\nOther=x\r\n") << s << k << 7
        << QByteArray("[settings]\r\nnextalarm=7\r\nOther=x\r\n");
    // A new key goes after the section's last line and before the blank line that ends it.
    QTest::newRow("new key before the blank line that ends the section")
        << QByteArray("[Settings]\r\nA=1\r\n\r\n[Port]\r\nCOM=2\r\n") << s << k << 3
        << QByteArray("[Settings]\r\nA=1\r\nNextAlarm=3\r\n\r\n[Port]\r\nCOM=2\r\n");
    QTest::newRow("new key in an empty section")
        << QByteArray("[Settings]\r\n[Port]\r\n") << s << k << 3
        << QByteArray("[Settings]\r\nNextAlarm=3\r\n[Port]\r\n");
    // An ending is added to the unended last line before the new key is appended. The first line
    // keeps its \n.
    QTest::newRow("last line without ending") << QByteArray("[Settings]\nA=1") << s << k << 3
                                              << QByteArray("[Settings]\nA=1\r\nNextAlarm=3\r\n");
    QTest::newRow("replaced last line keeps having no ending")
        << QByteArray("[Settings]\nNextAlarm=1") << s << k << 3
        << QByteArray("[Settings]\nNextAlarm=3");
    QTest::newRow("other lines keep their bytes and endings")
        << QByteArray("[Settings]\nName=\xD2\xE5\xF1\xF2\nNextAlarm=1\n  junk line \n") << s << k
        << 9 << QByteArray("[Settings]\nName=\xD2\xE5\xF1\xF2\nNextAlarm=9\n  junk line \n");
    // Only the first duplicate is replaced, matching the first-wins rule of readInteger.
    QTest::newRow("only the first of duplicate keys changes")
        << QByteArray("[Settings]\r\nNextAlarm=1\r\nNextAlarm=2\r\n") << s << k << 3
        << QByteArray("[Settings]\r\nNextAlarm=3\r\nNextAlarm=2\r\n");
}

void TestIniFile::writeInteger()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(qint32, value);
    QFETCH(QByteArray, after);
    IniFile ini(writeFixture(before));
    ini.writeInteger(section, key, value);
    QCOMPARE(contents(ini.fileName()), after);
    // The read-back uses value + 1 as its default, so a missed key shows up as a wrong number.
    QCOMPARE(ini.readInteger(section, key, value + 1), value);
}

void TestIniFile::writeFailureNamesFullPath()
{
    // A regular file where the settings file's folder should be: nothing can be created.
    QFile blocker(m_dir.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder part of this path is a regular file.
    const QString fileName = m_dir.filePath(u"blocker/Varnel.ini"_s);

    IniFile ini(fileName);
    // QFAIL catches the case where the write does not throw.
    try {
        ini.writeInteger(u"Port", u"COM", 1);
        QFAIL("write into a missing folder succeeded");
    } catch (const VarnelError &error) {
        // The path in full, then the system's reason.
        const QString named = u"Unable to write to "_s + fileName + u". "_s;
        // The message must start with the full path followed by '. ', and must hold more text
        // after that.
        QVERIFY2(error.message().startsWith(named) && error.message().size() > named.size(),
                 qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
