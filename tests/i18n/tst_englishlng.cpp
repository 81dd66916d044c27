/*
 * Checks the English.lng shipped in the build's binary folder against the rules the language code
 * relies on. initTestCase reads the file once. It keeps the raw bytes for the line-end check and
 * the parsed LanguageFile, which every later test dereferences without checking, so those tests
 * rely on initTestCase having passed. The other tests compare the parsed values with
 * TranslatableProperties::all(), with fixed column headers, and with texts built from
 * MessageCatalogue holders once the file is applied through a TranslationRegistry. The last test
 * runs LanguageSwitcher's startup choice over the real folder.
 */
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/LanguageSwitcher.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Folder of the built program, given at compile time; English.lng is read from there.
const QString kBinDir = QStringLiteral(VARNEL_BIN_DIR);

// True when any character lies in the Unicode Cyrillic block, U+0400 to U+04FF, which catches
// built-in Bulgarian text left untranslated.
bool hasCyrillic(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(),
                       [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

} // namespace

// The language file shipped beside the program.
class TestEnglishLng : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linesEndWithCrLf();
    void everyListedPropertyIsTranslated();
    void nothingUnlisted();
    void columnHeaders_data();
    void columnHeaders();
    void holdersKeepTheirBlanks();
    void chosenAtStartup();

private:
    // Raw file content, kept apart from the parse so byte-level rules can be checked.
    QByteArray m_bytes;
    // Stays empty until initTestCase parses the file; a parse that throws leaves it empty.
    std::optional<LanguageFile> m_file;
};

void TestEnglishLng::initTestCase()
{
    QFile file(QDir(kBinDir).filePath(u"English.lng"_s));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    m_bytes = file.readAll();
    m_file = LanguageFile::parse(m_bytes);
}

// Every LF must follow a CR and every CR must precede an LF, so a lone CR or LF anywhere fails
// with its byte offset as the message; the last line must also be closed.
void TestEnglishLng::linesEndWithCrLf()
{
    QVERIFY(m_bytes.endsWith("\r\n"));
    for (qsizetype i = 0; i < m_bytes.size(); ++i) {
        if (m_bytes[i] == '\n')
            QVERIFY2(i > 0 && m_bytes[i - 1] == '\r', qPrintable(QString::number(i)));
        if (m_bytes[i] == '\r')
            QVERIFY2(i + 1 < m_bytes.size() && m_bytes[i + 1] == '\n',
                     qPrintable(QString::number(i)));
    }
}

void TestEnglishLng::everyListedPropertyIsTranslated()
{
    const int id = m_file->languageId();
    // 0 is what a missing or non-integer LANGID gives, and the built-in ID would name the language
    // already compiled in.
    QVERIFY(id != 0 && id != LanguageList::kBuiltInId);
    for (const TranslatableProperties::Property &p : TranslatableProperties::all()) {
        // Label in the form section/id target, shown on failure to point at the missing or faulty
        // entry.
        const QString where = p.section + u'/' + QString::number(p.id) + u' ' + p.target;
        QVERIFY2(m_file->hasValue(p.section, p.id), qPrintable(where));
        const QString value = m_file->value(p.section, p.id);
        // A blank value would wipe the caption it replaces; a Cyrillic one would show built-in
        // text in English.
        QVERIFY2(!value.trimmed().isEmpty(), qPrintable(where));
        QVERIFY2(!hasCyrillic(value), qPrintable(where + u": "_s + value));
    }
}

void TestEnglishLng::nothingUnlisted()
{
    // A value under a wrong section or ID would silently never show.
    const QList<TranslatableProperties::Property> &listed = TranslatableProperties::all();
    // Every entry of every section must match a listed property by ID and by section name,
    // ignoring case as the parser does for section headers.
    for (auto section = m_file->sections().cbegin(); section != m_file->sections().cend();
         ++section) {
        for (auto it = section->cbegin(); it != section->cend(); ++it) {
            const bool found = std::any_of(listed.cbegin(), listed.cend(), [&](const auto &p) {
                return p.id == it.key() &&
                       p.section.compare(section.key(), Qt::CaseInsensitive) == 0;
            });
            QVERIFY2(found, qPrintable(section.key() + u'/' + QString::number(it.key())));
        }
    }
}

void TestEnglishLng::columnHeaders_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("headers");
    // Header values hold their columns separated by CRLF, which is what the \n escape in the file
    // unescapes to.
    QTest::newRow("problems") << u"FormGSM"_s << 24
                              << QStringList{u"No."_s, u"Name"_s, u"Phone"_s, u"Date"_s};
    QTest::newRow("clients") << u"ClientsForm"_s << 2
                             << QStringList{u"No."_s, u"Name"_s, u"Phone"_s};
    QTest::newRow("devices") << u"DevGridForm"_s << 2
                             << QStringList{u"No."_s, u"Name"_s, u"Phone"_s, u"State"_s,
                                            u"Battery"_s};
    QTest::newRow("log") << u"LogForm"_s << 2 << QStringList{u"Date"_s, u"Device"_s, u"Event"_s};
    QTest::newRow("battery") << u"BattForm"_s << 2
                             << QStringList{u"No."_s, u"Name"_s, u"Phone"_s, u"Date"_s};
    QTest::newRow("archive") << u"ArchiveForm"_s << 3 << QStringList{u"No."_s, u"File"_s};
}

void TestEnglishLng::columnHeaders()
{
    QFETCH(QString, section);
    QFETCH(int, id);
    QFETCH(QStringList, headers);
    // Each row's header entry must split into exactly the listed columns, in order.
    QCOMPARE(m_file->value(section, id).split(u"\r\n"_s), headers);
    // The search bar's result format keeps both counters.
    QCOMPARE(m_file->value(section, id + 17), u"(%d of %d)"_s);
}

void TestEnglishLng::holdersKeepTheirBlanks()
{
    // The catalogue's holders are registered before the registry applies the file, so the apply
    // step can reach them.
    TranslationRegistry registry;
    MessageCatalogue catalogue;
    catalogue.registerHolders(registry);
    registry.apply(&*m_file);

    // Messages are composed by putting holders next to other text.
    for (const MessageCatalogue::Holder &h : catalogue.holders()) {
        // Each holder must differ from its built-in text, which shows the file translated it. It
        // must also keep a leading or trailing blank exactly where the built-in text has one,
        // since holders are joined to their neighbours without added space.
        QVERIFY2(h.text != h.builtIn, qPrintable(h.name));
        QVERIFY2(h.text.startsWith(u' ') == h.builtIn.startsWith(u' '), qPrintable(h.name));
        QVERIFY2(h.text.endsWith(u' ') == h.builtIn.endsWith(u' '), qPrintable(h.name));
    }
    // Traced: "3" sits between the two holders, so the port text must end right before the number
    // and the not-found text must begin with its blank.
    QCOMPARE(catalogue.text(u"lblstrPort") + u"3"_s + catalogue.text(u"lblstrNotFound"),
             u"Port COM3 not found! Choose a port!"_s);
    QCOMPARE(catalogue.text(u"lblstrTimeToTest") + u"3 "_s + catalogue.text(u"lblstrDays") +
                 u" 0:00:00"_s,
             u"Time to test: 3 days 0:00:00"_s);
}

void TestEnglishLng::chosenAtStartup()
{
    // The program directory as built: the file registers and loads in full.
    LanguageList languages;
    // An empty list means no file in the folder failed to read.
    QCOMPARE(languages.registerDirectory(kBinDir), QStringList());
    // The built-in entry plus English.lng.
    QCOMPARE(languages.count(), 2);
    TranslationRegistry registry;
    MessageCatalogue catalogue;
    catalogue.registerHolders(registry);
    LanguageSwitcher switcher(languages, registry);
    // The last check shows the choice was applied through the registry that the catalogue
    // registered into.
    const LanguageSwitcher::Choice choice = switcher.chooseAtStartup(true);
    QCOMPARE(choice.error, QString());
    QVERIFY(choice.languageFlag);
    QCOMPARE(catalogue.text(u"lblstrReady"), u"Ready"_s);
}

QTEST_GUILESS_MAIN(TestEnglishLng)
#include "tst_englishlng.moc"
