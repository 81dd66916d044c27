/*
 * Tests TranslationRegistry, which keeps one TranslationList per window section. Each list maps
 * positive IDs to a target property with its built-in text and a setter. apply(file) calls every
 * live setter with the file's value for its section and ID, or with the built-in text where the
 * file has none; apply(nullptr) restores every built-in text. The tests also cover grid blocks
 * that take a run of IDs and MessageCatalogue holders registered into the same lists. They also
 * cover TranslatableProperties::differences, which compares the registered entries with a listing
 * of expected properties.
 */
#include "i18n/LanguageFile.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestTranslationList : public QObject
{
    Q_OBJECT

private slots:
    void applyAndRestore();
    void addRefusesTakenIds();
    void gridBlock();
    void destroyedTargetIsSkipped();
    void holdersFollowTheLanguage();
    void differences();
};

void TestTranslationList::applyAndRestore()
{
    TranslationRegistry registry;
    QString title = u"GSM Модем"_s;
    QString comStatus = u"Статус комуникация - няма проблеми "_s;
    QString logTitle = u"Журнал"_s;
    registry.list(u"FormGSM"_s).add(1, u"Caption"_s, title, [&](const QString &t) { title = t; });
    registry.list(u"FormGSM"_s)
        .add(23, u"lblComTrouble.Caption"_s, comStatus, [&](const QString &t) { comStatus = t; });
    registry.list(u"LogForm"_s).add(1, u"Caption"_s, logTitle, [&](const QString &t) {
        logTitle = t;
    });

    // Code rewrites a property meanwhile; a switch sets it anyway.
    comStatus = u"Статус комуникация - устройства с проблеми"_s;

    // The lower-case section header and the ID "001" still reach FormGSM entry 1. LogForm ID 2 has
    // no entry and is ignored.
    const LanguageFile english =
        LanguageFile::parse("[formgsm]\r\n001=GSM Modem\r\n[LogForm]\r\n2=not listed\r\n");
    registry.apply(&english);
    QCOMPARE(title, u"GSM Modem"_s);
    QCOMPARE(comStatus, u"Статус комуникация - няма проблеми "_s); // no value: built-in
    // The file's only LogForm value is for an unregistered ID, so the title gets its built-in
    // text.
    QCOMPARE(logTitle, u"Журнал"_s);

    comStatus = u"Communication status - devices with problems"_s;
    // Null selects the built-in language, and every setter gets its built-in text back.
    registry.apply(nullptr);
    QCOMPARE(title, u"GSM Модем"_s);
    QCOMPARE(comStatus, u"Статус комуникация - няма проблеми "_s);
    QCOMPARE(logTitle, u"Журнал"_s);
}

void TestTranslationList::addRefusesTakenIds()
{
    TranslationRegistry registry;
    int calls = 0;
    const auto count = [&](const QString &) { ++calls; };
    TranslationList &list = registry.list(u"SettingsForm"_s);
    QVERIFY(list.add(1, u"Caption"_s, u"Настройки"_s, count));
    // add refuses a taken ID, zero, a negative ID and an empty setter, returning false and adding
    // nothing.
    QVERIFY(!list.add(1, u"Other.Caption"_s, u"x"_s, count));
    QVERIFY(!list.add(0, u"Zero.Caption"_s, u"x"_s, count));
    QVERIFY(!list.add(-2, u"Negative.Caption"_s, u"x"_s, count));
    QVERIFY(!list.add(3, u"NoSetter.Caption"_s, u"x"_s, {}));
    // The same section in other letter case is the same list.
    QCOMPARE(&registry.list(u"settingsform"_s), &list);
    // Only the first add survives, and the list is the same one whatever the letter case of the
    // section name.
    QCOMPARE(list.entries().size(), 1);
    QCOMPARE(list.entry(1)->target, u"Caption"_s);
    registry.apply(nullptr);
    // The restore calls only the one accepted setter.
    QCOMPARE(calls, 1);
}

void TestTranslationList::gridBlock()
{
    TranslationRegistry registry;
    TranslationList &list = registry.list(u"ArchiveForm"_s);
    QString hint;
    QVERIFY(list.add(2, u"ArchiveGrid.Hint"_s, u"Двойно щракване"_s,
                     [&](const QString &t) { hint = t; }));

    // Holds one built-in text per grid property. The block spans as many IDs as there are texts,
    // 18 here.
    std::array<QString, 18> builtIn;
    for (int i = 0; i < 18; ++i)
        builtIn[i] = u"built-in "_s + QString::number(i);
    QHash<QString, QString> grid;
    // Unlike the setters given to add, this one gets the property name without the grid prefix, as
    // the keys checked below show.
    const auto setGrid = [&](QStringView property, const QString &t) {
        grid.insert(property.toString(), t);
    };

    // A block that would overlap a taken ID adds nothing.
    QVERIFY(!list.addGridBlock(2, u"ArchiveGrid"_s, builtIn, setGrid));
    QCOMPARE(list.entries().size(), 1);

    // From 3 the block takes IDs 3 to 20. The first text is ColumnHeaders, the tenth (ID 12) is
    // FindNextCaption and the last is ResultFormat, so ID 21 stays free.
    QVERIFY(list.addGridBlock(3, u"ArchiveGrid"_s, builtIn, setGrid));
    QCOMPARE(list.entry(3)->target, u"ArchiveGrid.ColumnHeaders"_s);
    QCOMPARE(list.entry(12)->target, u"ArchiveGrid.SearchFooter.FindNextCaption"_s);
    QCOMPARE(list.entry(20)->target, u"ArchiveGrid.SearchFooter.ResultFormat"_s);
    QVERIFY(!list.entry(21));

    const LanguageFile file = LanguageFile::parse(
        "[ArchiveForm]\r\n3=File\\nDate\r\n12=Next\r\n20=(%d of %d)\r\n21=Restore\r\n");
    registry.apply(&file);
    QCOMPARE(grid.size(), 18);
    QCOMPARE(grid.value(u"ColumnHeaders"_s), u"File\r\nDate"_s);
    QCOMPARE(grid.value(u"SearchFooter.FindNextCaption"_s), u"Next"_s);
    QCOMPARE(grid.value(u"SearchFooter.ResultFormat"_s), u"(%d of %d)"_s);
    // ID 13, index 10, has no value in the file and gets builtIn[10]. All 18 grid properties are
    // set all the same.
    QCOMPARE(grid.value(u"SearchFooter.FindPrevCaption"_s), u"built-in 10"_s);
    QCOMPARE(hint, u"Двойно щракване"_s);
}

void TestTranslationList::destroyedTargetIsSkipped()
{
    TranslationRegistry registry;
    QString text = u"Информация"_s;
    auto window = std::make_unique<QObject>();
    // The last argument ties the entry to a QObject. Once that object is destroyed, the setter is
    // no longer called.
    registry.list(u"InfoForm"_s)
        .add(
            1, u"Caption"_s, text, [&](const QString &t) { text = t; }, window.get());
    const LanguageFile file = LanguageFile::parse("[InfoForm]\r\n1=Information\r\n");
    registry.apply(&file);
    QCOMPARE(text, u"Information"_s);

    window.reset();
    registry.apply(nullptr);
    // The text is still English because the built-in restore skipped the setter whose object is
    // gone.
    QCOMPARE(text, u"Information"_s);
}

void TestTranslationList::holdersFollowTheLanguage()
{
    TranslationRegistry registry;
    MessageCatalogue catalogue;
    catalogue.registerHolders(registry);

    // The client window's own properties share the section with its holders.
    QString clientsCaption = u"Клиенти"_s;
    // The holders occupy IDs in the section too, so a window property can take the free ID 1 but
    // not holder ID 29.
    QVERIFY(
        registry.list(u"ClientsForm"_s).add(1, u"Caption"_s, clientsCaption, [&](const QString &t) {
            clientsCaption = t;
        }));
    QVERIFY(
        !registry.list(u"ClientsForm"_s).add(29, u"Taken.Caption"_s, u"x"_s, [](const QString &) {
        }));

    const LanguageFile file = LanguageFile::parse("[AdminForm]\r\n"
                                                  "23=Time to test:\\32\r\n"
                                                  "34=Port COM\r\n"
                                                  "[ClientsForm]\r\n"
                                                  "1=Clients\r\n"
                                                  "32=No connection to the modem!\r\n");
    registry.apply(&file);
    QCOMPARE(catalogue.text(u"lblstrTimeToTest"), u"Time to test: "_s);
    QCOMPARE(catalogue.text(u"lblPortNotOpen"), u"No connection to the modem!"_s);
    QCOMPARE(catalogue.text(u"lblstrReady"), u"Готовност"_s);
    QCOMPARE(clientsCaption, u"Clients"_s);

    // The built-in restore reaches the holders and the window property alike.
    registry.apply(nullptr);
    QCOMPARE(catalogue.text(u"lblstrTimeToTest"), u"Време до тест : "_s);
    QCOMPARE(catalogue.text(u"lblPortNotOpen"), u"Няма връзка с модема!"_s);
    QCOMPARE(clientsCaption, u"Клиенти"_s);
}

void TestTranslationList::differences()
{
    TranslationRegistry registry;
    MessageCatalogue catalogue;
    catalogue.registerHolders(registry);
    const auto noop = [](const QString &) {};
    registry.list(u"InfoForm"_s).add(1, u"Caption"_s, u"Информация"_s, noop);
    registry.list(u"InfoForm"_s).add(4, u"RzLabel2.Caption"_s, u"x"_s, noop);
    registry.list(u"InfoForm"_s).add(5, u"lblModemVersion.Caption"_s, u"x"_s, noop);
    registry.list(u"InfoForm"_s).add(7, u"Extra.Caption"_s, u"x"_s, noop);

    // Each line names the section/ID and one kind of difference. Either an entry's target differs
    // from the listing, a listed property has no entry, or an entry is not in the listing.
    QCOMPARE(
        TranslatableProperties::differences(registry, {u"InfoForm"_s}),
        QStringList({u"InfoForm/4 registered as RzLabel2.Caption, listed as RzLabel1.Caption"_s,
                     u"InfoForm/6 not registered: lblGSMVersion.Caption"_s,
                     u"InfoForm/7 not listed: Extra.Caption"_s}));

    // The holders alone: every holder is listed under its own place, and only the windows'
    // own properties are missing.
    const QStringList admin = TranslatableProperties::differences(registry, {u"AdminForm"_s});
    // With only holders registered, each AdminForm line is a listed window property, 13 of them.
    QCOMPARE(admin.size(), 13);
    for (const QString &line : admin)
        QVERIFY2(line.contains(u" not registered: "), qPrintable(line));
    QVERIFY(admin.contains(u"AdminForm/3 not registered: TraceMemo.Lines"_s));
}

QTEST_GUILESS_MAIN(TestTranslationList)
#include "tst_translationlist.moc"
