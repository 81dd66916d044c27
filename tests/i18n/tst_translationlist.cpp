#include "i18n/LanguageFile.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslatableProperties.h"
#include "i18n/TranslationRegistry.h"

#include <QTest>

#include <memory>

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
    QString title = u"GSM Модем"_qs;
    QString comStatus = u"Статус комуникация - няма проблеми "_qs;
    QString logTitle = u"Журнал"_qs;
    registry.list(u"FormGSM"_qs).add(1, u"Caption"_qs, title, [&](const QString &t) { title = t; });
    registry.list(u"FormGSM"_qs)
        .add(23, u"lblComTrouble.Caption"_qs, comStatus, [&](const QString &t) { comStatus = t; });
    registry.list(u"LogForm"_qs).add(1, u"Caption"_qs, logTitle, [&](const QString &t) {
        logTitle = t;
    });

    // Code rewrites a property meanwhile; a switch sets it anyway.
    comStatus = u"Статус комуникация - устройства с проблеми"_qs;

    const LanguageFile english =
        LanguageFile::parse("[formgsm]\r\n001=GSM Modem\r\n[LogForm]\r\n2=not listed\r\n");
    registry.apply(&english);
    QCOMPARE(title, u"GSM Modem"_qs);
    QCOMPARE(comStatus, u"Статус комуникация - няма проблеми "_qs); // no value: built-in
    QCOMPARE(logTitle, u"Журнал"_qs);

    comStatus = u"Communication status - devices with problems"_qs;
    registry.apply(nullptr);
    QCOMPARE(title, u"GSM Модем"_qs);
    QCOMPARE(comStatus, u"Статус комуникация - няма проблеми "_qs);
    QCOMPARE(logTitle, u"Журнал"_qs);
}

void TestTranslationList::addRefusesTakenIds()
{
    TranslationRegistry registry;
    int calls = 0;
    const auto count = [&](const QString &) { ++calls; };
    TranslationList &list = registry.list(u"SettingsForm"_qs);
    QVERIFY(list.add(1, u"Caption"_qs, u"Настройки"_qs, count));
    QVERIFY(!list.add(1, u"Other.Caption"_qs, u"x"_qs, count));
    QVERIFY(!list.add(0, u"Zero.Caption"_qs, u"x"_qs, count));
    QVERIFY(!list.add(-2, u"Negative.Caption"_qs, u"x"_qs, count));
    QVERIFY(!list.add(3, u"NoSetter.Caption"_qs, u"x"_qs, {}));
    // The same section in other letter case is the same list.
    QCOMPARE(&registry.list(u"settingsform"_qs), &list);
    QCOMPARE(list.entries().size(), 1);
    QCOMPARE(list.entry(1)->target, u"Caption"_qs);
    registry.apply(nullptr);
    QCOMPARE(calls, 1);
}

void TestTranslationList::gridBlock()
{
    TranslationRegistry registry;
    TranslationList &list = registry.list(u"ArchiveForm"_qs);
    QString hint;
    QVERIFY(list.add(2, u"ArchiveGrid.Hint"_qs, u"Двойно щракване"_qs,
                     [&](const QString &t) { hint = t; }));

    std::array<QString, 18> builtIn;
    for (int i = 0; i < 18; ++i)
        builtIn[i] = u"built-in "_qs + QString::number(i);
    QHash<QString, QString> grid;
    const auto setGrid = [&](QStringView property, const QString &t) {
        grid.insert(property.toString(), t);
    };

    // A block that would overlap a taken ID adds nothing.
    QVERIFY(!list.addGridBlock(2, u"ArchiveGrid"_qs, builtIn, setGrid));
    QCOMPARE(list.entries().size(), 1);

    QVERIFY(list.addGridBlock(3, u"ArchiveGrid"_qs, builtIn, setGrid));
    QCOMPARE(list.entry(3)->target, u"ArchiveGrid.ColumnHeaders"_qs);
    QCOMPARE(list.entry(12)->target, u"ArchiveGrid.SearchFooter.FindNextCaption"_qs);
    QCOMPARE(list.entry(20)->target, u"ArchiveGrid.SearchFooter.ResultFormat"_qs);
    QVERIFY(!list.entry(21));

    const LanguageFile file = LanguageFile::parse(
        "[ArchiveForm]\r\n3=File\\nDate\r\n12=Next\r\n20=(%d of %d)\r\n21=Restore\r\n");
    registry.apply(&file);
    QCOMPARE(grid.size(), 18);
    QCOMPARE(grid.value(u"ColumnHeaders"_qs), u"File\r\nDate"_qs);
    QCOMPARE(grid.value(u"SearchFooter.FindNextCaption"_qs), u"Next"_qs);
    QCOMPARE(grid.value(u"SearchFooter.ResultFormat"_qs), u"(%d of %d)"_qs);
    QCOMPARE(grid.value(u"SearchFooter.FindPrevCaption"_qs), u"built-in 10"_qs);
    QCOMPARE(hint, u"Двойно щракване"_qs);
}

void TestTranslationList::destroyedTargetIsSkipped()
{
    TranslationRegistry registry;
    QString text = u"Информация"_qs;
    auto window = std::make_unique<QObject>();
    registry.list(u"InfoForm"_qs)
        .add(
            1, u"Caption"_qs, text, [&](const QString &t) { text = t; }, window.get());
    const LanguageFile file = LanguageFile::parse("[InfoForm]\r\n1=Information\r\n");
    registry.apply(&file);
    QCOMPARE(text, u"Information"_qs);

    window.reset();
    registry.apply(nullptr);
    QCOMPARE(text, u"Information"_qs);
}

void TestTranslationList::holdersFollowTheLanguage()
{
    TranslationRegistry registry;
    MessageCatalogue catalogue;
    catalogue.registerHolders(registry);

    // The client window's own properties share the section with its holders.
    QString clientsCaption = u"Клиенти"_qs;
    QVERIFY(
        registry.list(u"ClientsForm"_qs)
            .add(1, u"Caption"_qs, clientsCaption, [&](const QString &t) { clientsCaption = t; }));
    QVERIFY(!registry.list(u"ClientsForm"_qs)
                 .add(29, u"Taken.Caption"_qs, u"x"_qs, [](const QString &) {}));

    const LanguageFile file = LanguageFile::parse("[AdminForm]\r\n"
                                                  "23=Time to test:\\32\r\n"
                                                  "34=Port COM\r\n"
                                                  "[ClientsForm]\r\n"
                                                  "1=Clients\r\n"
                                                  "32=No connection to the modem!\r\n");
    registry.apply(&file);
    QCOMPARE(catalogue.text(u"lblstrTimeToTest"), u"Time to test: "_qs);
    QCOMPARE(catalogue.text(u"lblPortNotOpen"), u"No connection to the modem!"_qs);
    QCOMPARE(catalogue.text(u"lblstrReady"), u"Готовност"_qs);
    QCOMPARE(clientsCaption, u"Clients"_qs);

    registry.apply(nullptr);
    QCOMPARE(catalogue.text(u"lblstrTimeToTest"), u"Време до тест : "_qs);
    QCOMPARE(catalogue.text(u"lblPortNotOpen"), u"Няма връзка с модема!"_qs);
    QCOMPARE(clientsCaption, u"Клиенти"_qs);
}

void TestTranslationList::differences()
{
    TranslationRegistry registry;
    MessageCatalogue catalogue;
    catalogue.registerHolders(registry);
    const auto noop = [](const QString &) {};
    registry.list(u"InfoForm"_qs).add(1, u"Caption"_qs, u"Информация"_qs, noop);
    registry.list(u"InfoForm"_qs).add(4, u"RzLabel2.Caption"_qs, u"x"_qs, noop);
    registry.list(u"InfoForm"_qs).add(5, u"lblModemVersion.Caption"_qs, u"x"_qs, noop);
    registry.list(u"InfoForm"_qs).add(7, u"Extra.Caption"_qs, u"x"_qs, noop);

    QCOMPARE(
        TranslatableProperties::differences(registry, {u"InfoForm"_qs}),
        QStringList({u"InfoForm/4 registered as RzLabel2.Caption, listed as RzLabel1.Caption"_qs,
                     u"InfoForm/6 not registered: lblGSMVersion.Caption"_qs,
                     u"InfoForm/7 not listed: Extra.Caption"_qs}));

    // The holders alone: every holder is listed under its own place, and only the windows'
    // own properties are missing.
    const QStringList admin = TranslatableProperties::differences(registry, {u"AdminForm"_qs});
    QCOMPARE(admin.size(), 13);
    for (const QString &line : admin)
        QVERIFY2(line.contains(u" not registered: "), qPrintable(line));
    QVERIFY(admin.contains(u"AdminForm/3 not registered: TraceMemo.Lines"_qs));
}

QTEST_GUILESS_MAIN(TestTranslationList)
#include "tst_translationlist.moc"
