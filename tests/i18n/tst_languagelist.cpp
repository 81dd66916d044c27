/*
 * Tests how LanguageList collects languages. registerDirectory scans a folder for .lng files and
 * registers each one whose parameters give a usable LANGID, and registerFile adds a language by ID
 * and path. Index 0 holds the built-in language with an empty path, and an ID already present is
 * replaced in its existing place. at() answers the built-in language for an index out of range.
 * Files that cannot be read are returned as error texts, while the others still register.
 */
#include "i18n/LanguageList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One file to create in the temporary folder; the name may include a subfolder.
struct LngFile
{
    QString name;
    QByteArray content;
};

} // namespace

// Needed for QList<LngFile> to serve as a QTest data column.
Q_DECLARE_METATYPE(QList<LngFile>)

class TestLanguageList : public QObject
{
    Q_OBJECT

private slots:
    void registerDirectory_data();
    void registerDirectory();
    void registerFile();
    void unreadableFileIsReported();
};

void TestLanguageList::registerDirectory_data()
{
    QTest::addColumn<QList<LngFile>>("files");
    // "id:file" for each language after the built-in one, in list order.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none") << QList<LngFile>{} << QStringList{};
    QTest::newRow("one") << QList<LngFile>{{u"English.lng"_s,
                                            "LANGID=2057\r\n[FormGSM]\r\n1=GSM Modem\r\n"}}
                         << QStringList{u"2057:English.lng"_s};
    // Files are taken in name order here: a.lng registers 2 and b.lng registers 3. c.lng brings 2
    // again and takes a.lng's place at the front, so the list reads 2:c then 3:b.
    QTest::newRow("same id: later file in earlier place")
        << QList<LngFile>{{u"a.lng"_s, "LANGID=2\r\n"},
                          {u"b.lng"_s, "LANGID=3\r\n"},
                          {u"c.lng"_s, "LANGID=2\r\n"}}
        << QStringList{u"2:c.lng"_s, u"3:b.lng"_s};
    QTest::newRow("built-in id never offered")
        << QList<LngFile>{{u"us.lng"_s, "LANGID=1033\r\n"}, {u"x.lng"_s, "LANGID=5\r\n"}}
        << QStringList{u"5:x.lng"_s};
    // A missing, non-integer or zero LANGID, one found only inside a section, and an empty file
    // each give no entry.
    QTest::newRow("no usable id") << QList<LngFile>{{u"missing.lng"_s, "Name=English\r\n"},
                                                    {u"text.lng"_s, "LANGID=en\r\n"},
                                                    {u"zero.lng"_s, "LANGID=0\r\n"},
                                                    {u"in-section.lng"_s,
                                                     "[FormGSM]\r\nLANGID=7\r\n"},
                                                    {u"empty.lng"_s, ""}}
                                  << QStringList{};
    // Only parameters are read, so the duplicate ID that would make a full parse throw is ignored.
    QTest::newRow("faults after the parameters do not matter")
        << QList<LngFile>{{u"dup.lng"_s, "LANGID=8\r\n[FormGSM]\r\n1=a\r\n1=b\r\n"}}
        << QStringList{u"8:dup.lng"_s};
    // Only names ending in .lng, directly in the folder, are registered.
    QTest::newRow("other files and subdirectories ignored")
        << QList<LngFile>{{u"notes.txt"_s, "LANGID=4\r\n"},
                          {u"English.lng.bak"_s, "LANGID=4\r\n"},
                          {u"sub/deep.lng"_s, "LANGID=4\r\n"}}
        << QStringList{};
    QTest::newRow("extension letter case ignored")
        << QList<LngFile>{{u"UPPER.LNG"_s, "LANGID=6\r\n"}} << QStringList{u"6:UPPER.LNG"_s};
}

void TestLanguageList::registerDirectory()
{
    QFETCH(QList<LngFile>, files);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const LngFile &f : files) {
        const QString path = dir.filePath(f.name);
        // Makes the subfolder for sub/deep.lng; for other names the folder already exists.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(f.content), f.content.size());
    }

    LanguageList languages;
    // No row contains an unreadable file, so no errors are expected.
    QVERIFY(languages.registerDirectory(dir.path()).isEmpty());

    QCOMPARE(languages.at(0).id, LanguageList::kBuiltInId);
    QVERIFY(languages.at(0).path.isEmpty());
    QStringList got;
    for (int i = 1; i < languages.count(); ++i) {
        const LanguageList::Language l = languages.at(i);
        // Each registered path points into the scanned folder.
        QCOMPARE(QFileInfo(l.path).absolutePath(), QDir(dir.path()).absolutePath());
        got.append(QString::number(l.id) + u':' + QFileInfo(l.path).fileName());
    }
    QCOMPARE(got, expected);
    // True only when some file was registered beyond the built-in entry.
    QCOMPARE(languages.hasRegisteredFiles(), !expected.isEmpty());
}

void TestLanguageList::registerFile()
{
    LanguageList languages;
    // 0 and the built-in ID are refused, while a negative ID is accepted.
    QVERIFY(!languages.registerFile(0, u"zero.lng"_s));
    QVERIFY(!languages.registerFile(LanguageList::kBuiltInId, u"us.lng"_s));
    QVERIFY(languages.registerFile(-5, u"negative.lng"_s));
    QVERIFY(languages.registerFile(7, u"a.lng"_s));
    // A second -5 replaces negative.lng in place, so the list holds the built-in language, then
    // b.lng, then a.lng.
    QVERIFY(languages.registerFile(-5, u"b.lng"_s));
    QCOMPARE(languages.count(), 3);
    QCOMPARE(languages.at(1).path, u"b.lng"_s);
    QCOMPARE(languages.at(2).path, u"a.lng"_s);
    // Out of range means the built-in language.
    QCOMPARE(languages.at(3).id, LanguageList::kBuiltInId);
    QCOMPARE(languages.at(-1).id, LanguageList::kBuiltInId);
}

void TestLanguageList::unreadableFileIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile good(dir.filePath(u"b.lng"_s));
    QVERIFY(good.open(QIODevice::WriteOnly));
    QVERIFY(good.write("LANGID=9\r\n") > 0);
    good.close();
    // Opens, but every read fails.
    QVERIFY(QFile::link(u"/proc/self/mem"_s, dir.filePath(u"a.lng"_s)));
    LanguageList languages;
    const QStringList errors = languages.registerDirectory(dir.path());
    QCOMPARE(errors.size(), 1);
    // A read failure is reported with the same prefix as an open failure.
    QVERIFY2(errors.first().startsWith(u"Cannot open file \""_s), qPrintable(errors.first()));
    // The built-in entry and b.lng, with ID 9.
    QCOMPARE(languages.count(), 2);
    QCOMPARE(languages.at(1).id, 9);
}

QTEST_GUILESS_MAIN(TestLanguageList)
#include "tst_languagelist.moc"
