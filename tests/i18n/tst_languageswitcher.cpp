/*
 * Exercises switching between the built-in texts and a language file. A Fixture writes lang<i>.lng
 * files into a temporary directory and registers them in a LanguageList. It wires the
 * MessageCatalogue holders and one FormGSM property into a TranslationRegistry, and builds a
 * LanguageSwitcher over the list and the registry. Each test drives chooseAtStartup,
 * switchLanguage or selectLanguage, then checks the returned Choice, the current ID, the
 * languageApplied signal, the catalogue text and the property's setter. A file is read in full
 * only when its language is selected, so a test can break or edit a file after the Fixture has
 * registered it.
 */
#include "i18n/LanguageList.h"
#include "i18n/LanguageSwitcher.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslationRegistry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Holds one FormGSM property and one AdminForm holder. The AdminForm value is what
// catalogue.text("lblstrComTroubleNo") returns once this file is in force.
const QByteArray kEnglish = "LANGID=2057\r\n"
                            "[FormGSM]\r\n"
                            "23=Communication status - no problems\r\n"
                            "[AdminForm]\r\n"
                            "20=Communication status - no problems\r\n";

// The program directory with its language files, one window property and the holders.
class Fixture
{
public:
    // The files are written before registerDirectory reads the directory, so they are what it
    // registers. Its returned problems are kept in m_errors for the tests to check.
    explicit Fixture(const QList<QByteArray> &files)
    {
        for (int i = 0; i < files.size(); ++i)
            write(i, files[i]);
        m_errors = languages.registerDirectory(dir.path());
        catalogue.registerHolders(registry);
        registry.list(u"FormGSM"_s)
            .add(23, u"lblComTrouble.Caption"_s, kComTroubleDesign, [this](const QString &t) {
                comTrouble = t;
                ++applied;
            });
    }

    void write(int index, const QByteArray &content)
    {
        // Index 0 becomes lang0.lng, the name that brokenEscapesAppliedAndTold expects in its
        // message.
        QFile file(dir.filePath(u"lang"_s + QString::number(index) + u".lng"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    // Ends in a blank that the catalogue's text of the same wording lacks, so a comparison shows
    // which of the two was written.
    static inline const QString kComTroubleDesign = u"Статус комуникация - няма проблеми "_s;

    QTemporaryDir dir;
    LanguageList languages;
    TranslationRegistry registry;
    MessageCatalogue catalogue;
    LanguageSwitcher switcher{languages, registry};
    QString comTrouble = kComTroubleDesign;
    int applied = 0;
    QStringList m_errors;
};

} // namespace

class TestLanguageSwitcher : public QObject
{
    Q_OBJECT

private slots:
    void startup_data();
    void startup();
    void roundTripRestoresBuiltIn();
    void pressWithoutLanguageFiles();
    void brokenFileWhenPressed();
    void brokenFileAtStartup();
    void brokenEscapesAppliedAndTold();
    void reselectingReappliesNothing();
};

// A language file is chosen at startup only when the saved flag is set and a file is registered.
// The other three rows stay in the built-in language.
void TestLanguageSwitcher::startup_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("english");
    QTest::newRow("flag set, file") << true << true << true;
    QTest::newRow("flag set, no file") << true << false << false;
    QTest::newRow("flag clear, file") << false << true << false;
    QTest::newRow("flag clear, no file") << false << false << false;
}

void TestLanguageSwitcher::startup()
{
    QFETCH(bool, flag);
    QFETCH(bool, withFile);
    QFETCH(bool, english);
    Fixture f(withFile ? QList<QByteArray>{kEnglish} : QList<QByteArray>{});
    QVERIFY(f.m_errors.isEmpty());
    QSignalSpy appliedSpy(&f.switcher, &LanguageSwitcher::languageApplied);

    const LanguageSwitcher::Choice choice = f.switcher.chooseAtStartup(flag);
    QCOMPARE(choice.languageFlag, english);
    // The caption names the language that the next press would switch to.
    QCOMPARE(choice.buttonCaption, english ? u"Bulgarian"_s : u"English"_s);
    QVERIFY(choice.error.isEmpty());
    // currentId is the LANGID of the file in force, 2057 here, or kBuiltInId.
    QCOMPARE(f.switcher.currentId(), english ? 2057 : LanguageList::kBuiltInId);
    QCOMPARE(f.catalogue.text(u"lblstrComTroubleNo"),
             english ? u"Communication status - no problems"_s
                     : u"Статус комуникация - няма проблеми"_s);
    // The built-in language is already in force at start: nothing is applied for it.
    QCOMPARE(appliedSpy.count(), english ? 1 : 0);
    QCOMPARE(f.applied, english ? 1 : 0);
}

void TestLanguageSwitcher::roundTripRestoresBuiltIn()
{
    Fixture f({kEnglish});
    QSignalSpy appliedSpy(&f.switcher, &LanguageSwitcher::languageApplied);

    // With the flag clear, a press switches to the registered file. The flag comes back set and
    // the caption offers Bulgarian.
    LanguageSwitcher::Choice choice = f.switcher.switchLanguage(false);
    QVERIFY(choice.error.isEmpty());
    QVERIFY(choice.languageFlag);
    QCOMPARE(choice.buttonCaption, u"Bulgarian"_s);
    QCOMPARE(f.comTrouble, u"Communication status - no problems"_s);

    // A problem check rewrites the row meanwhile.
    f.comTrouble = u"Communication status - devices with problems"_s;

    choice = f.switcher.switchLanguage(true);
    QVERIFY(choice.error.isEmpty());
    QVERIFY(!choice.languageFlag);
    QCOMPARE(choice.buttonCaption, u"English"_s);
    // Switching back calls the setter with the built-in text even though code changed the value
    // meanwhile, so no rewritten value outlives a switch.
    QCOMPARE(f.comTrouble, Fixture::kComTroubleDesign);
    QCOMPARE(f.catalogue.text(u"lblstrComTroubleNo"), u"Статус комуникация - няма проблеми"_s);
    QCOMPARE(f.switcher.currentId(), LanguageList::kBuiltInId);
    QCOMPARE(appliedSpy.count(), 2);
    // The signal carries the applied language's ID: first the file's 2057, then the built-in ID.
    QCOMPARE(appliedSpy.at(0).at(0).toInt(), 2057);
    QCOMPARE(appliedSpy.at(1).at(0).toInt(), LanguageList::kBuiltInId);
}

void TestLanguageSwitcher::pressWithoutLanguageFiles()
{
    // A file that only offers the built-in language registers nothing.
    Fixture f({"LANGID=1033\r\n[AdminForm]\r\n20=x\r\n"});
    QSignalSpy appliedSpy(&f.switcher, &LanguageSwitcher::languageApplied);
    // With no other language registered, the press stays in the built-in language and reports no
    // error.
    const LanguageSwitcher::Choice choice = f.switcher.switchLanguage(false);
    QVERIFY(!choice.languageFlag);
    QCOMPARE(choice.buttonCaption, u"English"_s);
    QVERIFY(choice.error.isEmpty());
    QCOMPARE(appliedSpy.count(), 0);
    QCOMPARE(f.catalogue.text(u"lblstrComTroubleNo"), u"Статус комуникация - няма проблеми"_s);
}

void TestLanguageSwitcher::brokenFileWhenPressed()
{
    Fixture f({kEnglish});
    // The file breaks after registration; it is read in full only when selected.
    f.write(0, kEnglish + "[AdminForm]\r\n020=again\r\n");
    QSignalSpy appliedSpy(&f.switcher, &LanguageSwitcher::languageApplied);

    const LanguageSwitcher::Choice choice = f.switcher.switchLanguage(false);
    QCOMPARE(
        choice.error,
        u"Loading translations failed.\nLine 6: Duplicate property value translation ID (20)"_s);
    // On this failure the flag comes back set and no caption is given, although nothing was
    // applied. Passing that flag to the next press therefore toggles back to the built-in
    // language.
    QVERIFY(choice.languageFlag);
    QVERIFY(!choice.buttonCaption.has_value());
    QCOMPARE(f.switcher.currentId(), LanguageList::kBuiltInId);
    QCOMPARE(appliedSpy.count(), 0);
    QCOMPARE(f.applied, 0);
    QCOMPARE(f.catalogue.text(u"lblstrComTroubleNo"), u"Статус комуникация - няма проблеми"_s);

    // The next press clears the flag again and stays in the built-in language.
    const LanguageSwitcher::Choice back = f.switcher.switchLanguage(choice.languageFlag);
    QVERIFY(!back.languageFlag);
    QCOMPARE(back.buttonCaption, u"English"_s);
    QVERIFY(back.error.isEmpty());
}

void TestLanguageSwitcher::brokenFileAtStartup()
{
    Fixture f({"LANGID=2057\r\n[$CONSTANTS]\r\n9lives=x\r\n"});
    // Registration succeeds because the broken constant is found only when the file is read in
    // full at startup.
    QVERIFY(f.languages.hasRegisteredFiles());
    const LanguageSwitcher::Choice choice = f.switcher.chooseAtStartup(true);
    QCOMPARE(choice.error,
             u"Loading translations failed.\nLine 2: Invalid constant name (9lives)"_s);
    // A failure at startup clears the flag and offers English, unlike a failed press.
    QVERIFY(!choice.languageFlag);
    QCOMPARE(choice.buttonCaption, u"English"_s);
    QCOMPARE(f.switcher.currentId(), LanguageList::kBuiltInId);
}

void TestLanguageSwitcher::reselectingReappliesNothing()
{
    Fixture f({kEnglish});
    // Index 1 is the registered file. Index 0, like any index past the list, selects the built-in
    // language.
    f.switcher.selectLanguage(1);
    QCOMPARE(f.applied, 1);
    f.comTrouble = u"rewritten by code"_s;
    // Reselecting the language in force calls no setter, so the value that code rewrote survives.
    f.switcher.selectLanguage(1);
    QCOMPARE(f.applied, 1);
    QCOMPARE(f.comTrouble, u"rewritten by code"_s);

    // An index past the list means the built-in language.
    f.switcher.selectLanguage(5);
    QCOMPARE(f.switcher.currentId(), LanguageList::kBuiltInId);
    // Restoring the built-in text calls the setter once, which makes applied 2. selectLanguage(0)
    // then leaves it at 2 because the built-in language is already in force.
    QCOMPARE(f.comTrouble, Fixture::kComTroubleDesign);
    f.switcher.selectLanguage(0);
    QCOMPARE(f.applied, 2);

    // Each selection reads the file afresh.
    f.write(0, "LANGID=2057\r\n[FormGSM]\r\n23=Edited\r\n");
    f.switcher.selectLanguage(1);
    QCOMPARE(f.comTrouble, u"Edited"_s);
}

void TestLanguageSwitcher::brokenEscapesAppliedAndTold()
{
    // The value holds an unknown escape \x and a trailing backslash.
    Fixture f({"LANGID=2057\r\n[FormGSM]\r\n23=No problems \\x here\\\r\n"});
    const LanguageSwitcher::Choice choice = f.switcher.chooseAtStartup(true);
    // Applied as far as it is usable, the broken escapes as written, and the operator told
    // which file and line.
    QVERIFY(choice.languageFlag);
    QCOMPARE(f.comTrouble, u"No problems \\x here\\"_s);
    // The message names the file by its full path and the offending line. The flag stays set
    // because the text was applied.
    QCOMPARE(choice.error, u"Some texts of \"%1\" are shown as written:\nLine 2: broken escape "
                           u"(\\x, \\), shown as written"_s.arg(f.dir.filePath(u"lang0.lng"_s)));
}

QTEST_GUILESS_MAIN(TestLanguageSwitcher)
#include "tst_languageswitcher.moc"
