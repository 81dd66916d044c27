#include "i18n/LanguageList.h"
#include "i18n/QtOwnTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A text of Qt's own, as a file dialog's or a progress window's button shows it.
QString qtCancel()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

constexpr int kEnglishFileId = 2057;

} // namespace

// Qt's own texts follow the language in force, and their absence is never an error.
class TestQtOwnTexts : public QObject
{
    Q_OBJECT

private slots:
    void followsTheLanguageInForce();
    void missingTranslationsLeaveEnglish();
};

void TestQtOwnTexts::followsTheLanguageInForce()
{
    const QString file =
        QDir(QtOwnTexts::defaultDir()).filePath(QtOwnTexts::kBulgarianFile + u".qm"_s);
    QVERIFY2(QFile::exists(file), "Qt's translations are missing: install qt6-translations-l10n");
    QtOwnTexts texts;
    QCOMPARE(qtCancel(), u"Cancel"_s);
    texts.follow(LanguageList::kBuiltInId);
    QVERIFY(texts.isInstalled());
    QCOMPARE(qtCancel(), u"Отказ"_s);
    texts.follow(kEnglishFileId);
    QVERIFY(!texts.isInstalled());
    QCOMPARE(qtCancel(), u"Cancel"_s);
    texts.follow(LanguageList::kBuiltInId);
    QCOMPARE(qtCancel(), u"Отказ"_s);
}

void TestQtOwnTexts::missingTranslationsLeaveEnglish()
{
    QTemporaryDir empty;
    QtOwnTexts texts(empty.path());
    texts.follow(LanguageList::kBuiltInId);
    QVERIFY(!texts.isInstalled());
    QCOMPARE(qtCancel(), u"Cancel"_s);
    texts.follow(kEnglishFileId);
    QCOMPARE(qtCancel(), u"Cancel"_s);
}

QTEST_GUILESS_MAIN(TestQtOwnTexts)
#include "tst_qtowntexts.moc"
