#include "support/LogbookFixture.h"
#include "support/ToolRun.h"

#include "common/Table.h"
#include "storage/CsvText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The built varnel-report program, run as an operator would run it beside a console's files.
class TestVarnelReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvHoldsTheDeviceTable();
    void pdfShowsTotalsNamesAndEvents();
    void pdfInEnglish();
    void emptyFolders();
    void failuresExitWithOne_data();
    void failuresExitWithOne();
    void wrongUsageExitsWithTwo_data();
    void wrongUsageExitsWithTwo();

private:
    using Result = ToolResult;
    Result report(const QStringList &args);
    QStringList quarter() const;
    QString pdfText(const QString &pdf, const QStringList &options = {});
    QByteArray digest() const;

    QTemporaryDir m_dir;
    QString m_program;
    QString m_programDir;
    QString m_workingDir;
};

void TestVarnelReport::initTestCase()
{
    m_program = qEnvironmentVariable("VARNEL_BIN_DIR") + u"/varnel-report"_s;
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext missing: run scripts/install-deps.sh");
    // The site is named after the program folder.
    m_programDir = m_dir.filePath(u"Сграда Център"_s);
    m_workingDir = m_dir.filePath(u"work"_s);
    QVERIFY(QDir().mkpath(m_programDir));
    QVERIFY(QDir().mkpath(m_workingDir));
    LogbookFixture::writeFiles(m_programDir, m_workingDir);
}

TestVarnelReport::Result TestVarnelReport::report(const QStringList &args)
{
    return runTool(m_program, args);
}

QStringList TestVarnelReport::quarter() const
{
    return {u"--program-dir"_s, m_programDir,    u"--working-dir"_s, m_workingDir,
            u"--from"_s,        u"2026-01-01"_s, u"--to"_s,          u"31.03.2026"_s};
}

QString TestVarnelReport::pdfText(const QString &pdf, const QStringList &options)
{
    const Result text = runTool(u"pdftotext"_s, options + QStringList{pdf, u"-"_s});
    return text.exitCode == 0 ? QString::fromUtf8(text.out) : QString();
}

QByteArray TestVarnelReport::digest() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &dir : {m_programDir, m_workingDir}) {
        for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(QDir(dir).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                hash.addData(name.toUtf8() + file.readAll());
        }
    }
    return hash.result();
}

void TestVarnelReport::csvHoldsTheDeviceTable()
{
    const QByteArray before = digest();
    const QString csv = m_dir.filePath(u"report.csv"_s);
    const Result result = report(quarter() + QStringList{u"--lang"_s, u"en"_s, u"--csv"_s, csv});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QCOMPARE(digest(), before);

    Table table(1);
    CsvText::load(table, csv);
    QCOMPARE(table.rows(), 8);
    QStringList header;
    QStringList first;
    for (int col = 0; col < table.cols(); ++col) {
        header.append(table.cell(col, 0));
        first.append(table.cell(col, 1));
    }
    QCOMPARE(header, (QStringList{u"No."_s, u"Name"_s, u"Phone"_s, u"Tests"_s, u"Passed"_s,
                                  u"Failed"_s, u"Last result"_s, u"Date"_s, u"Low battery events"_s,
                                  u"Battery"_s, u"Registered"_s}));
    QCOMPARE(first.mid(0, 8), (QStringList{u"2"_s, u"Сграда Б"_s, u"0888000002"_s, u"3"_s, u"1"_s,
                                           u"2"_s, u"Failed"_s, u"01.03.2026 09:02"_s}));
    QCOMPARE(table.cell(1, 3), LogbookFixture::kMarkupName);
}

void TestVarnelReport::pdfShowsTotalsNamesAndEvents()
{
    const QByteArray before = digest();
    const QString pdf = m_dir.filePath(u"report.pdf"_s);
    const Result result = report(quarter() + QStringList{u"--pdf"_s, pdf});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QCOMPARE(digest(), before);

    // The cover in drawing order: title, site, period, then each total above its caption.
    const QString cover = pdfText(pdf, {u"-raw"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s});
    const auto words = [](const QString &text) {
        QStringList escaped;
        for (const QString &word : text.split(u' '))
            escaped.append(QRegularExpression::escape(word));
        return escaped.join(uR"(\s+)"_s);
    };
    const QString totals =
        words(u"Дневник на аварийното осветление Обект Сграда Център Период "
              u"01.01.2026 00:00 – 31.03.2026 23:59 Изготвен"_s) +
        uR"(\s+\S+\s+\S+\s+)"_s +
        words(u"5 Устройства 2 Проведени периодични тестове 0 Тестове без неизправни "
              u"устройства 1 Неизправни устройства сега 1 Устройства с ниска батерия сега"_s);
    QVERIFY2(QRegularExpression(totals).match(cover).hasMatch(), qPrintable(cover));

    const QString all = pdfText(pdf);
    for (const QString &text :
         {u"Сграда Б"_s, u"Стара лампа"_s, u"Нов клиент"_s, LogbookFixture::kMarkupName,
          u"Неизправно устройство"_s, u"GSM модул разкачен"_s, u"10.01.2026"_s})
        QVERIFY2(all.contains(text), qPrintable(text));

    // The first page as a picture, for a person to look at.
    const QString shots =
        QDir(qEnvironmentVariable("VARNEL_BIN_DIR")).absoluteFilePath(u"../screenshots"_s);
    QVERIFY(QDir().mkpath(shots));
    const QString stem = m_dir.filePath(u"page"_s);
    QCOMPARE(runTool(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"100"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s,
                                     u"-singlefile"_s, pdf, stem})
                 .exitCode,
             0);
    const QImage page(stem + u".png"_s);
    QVERIFY(!page.isNull());
    QVERIFY(page.width() > page.height());
    // Both charts carry bars: passed tests in green, battery reports in orange.
    int green = 0, orange = 0;
    for (int y = 0; y < page.height(); y += 2) {
        for (int x = 0; x < page.width(); x += 2) {
            const QRgb pixel = page.pixel(x, y);
            green += pixel == qRgb(67, 160, 71) ? 1 : 0;
            orange += pixel == qRgb(251, 140, 0) ? 1 : 0;
        }
    }
    QVERIFY2(green > 50 && orange > 50, qPrintable(u"%1 %2"_s.arg(green).arg(orange)));
    QFile::remove(shots + u"/report.png"_s);
    QVERIFY(QFile::copy(stem + u".png"_s, shots + u"/report.png"_s));
}

void TestVarnelReport::pdfInEnglish()
{
    const QString pdf = m_dir.filePath(u"report-en.pdf"_s);
    QCOMPARE(report(quarter() + QStringList{u"--lang"_s, u"en"_s, u"--pdf"_s, pdf}).exitCode, 0);
    const QString all = pdfText(pdf);
    for (const QString &text :
         {u"Emergency lighting logbook"_s, u"Periodic tests run"_s, u"Device trouble"_s,
          u"GSM disconnected"_s, u"Low battery"_s, u"Сграда Б"_s})
        QVERIFY2(all.contains(text), qPrintable(text));
    QVERIFY(!all.contains(u"Неизправно устройство"_s));
}

void TestVarnelReport::emptyFolders()
{
    QTemporaryDir empty;
    const QString pdf = m_dir.filePath(u"empty.pdf"_s);
    const QString csv = m_dir.filePath(u"empty.csv"_s);
    const QStringList dirs{u"--program-dir"_s, empty.path(), u"--working-dir"_s, empty.path()};
    QCOMPARE(report(dirs + QStringList{u"--lang"_s, u"en"_s, u"--pdf"_s, pdf}).exitCode, 0);
    QVERIFY(pdfText(pdf).contains(u"Nothing recorded in the period"_s));
    QCOMPARE(report(dirs + QStringList{u"--csv"_s, csv}).exitCode, 0);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("\xEF\xBB\xBF\xD0\x9D\xD0\xBE\xD0\xBC.,"));
    QCOMPARE(text.count("\r\n"), 1);
    QVERIFY(QDir(empty.path()).isEmpty());
}

void TestVarnelReport::failuresExitWithOne_data()
{
    QTest::addColumn<bool>("damagedLog");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged log") << true << u"--pdf"_s << u"Invalid stream format"_s;
    QTest::newRow("pdf into a missing folder") << false << u"--pdf"_s << u"Cannot create file"_s;
    QTest::newRow("csv into a missing folder") << false << u"--csv"_s << u"Cannot create file"_s;
}

void TestVarnelReport::failuresExitWithOne()
{
    QFETCH(bool, damagedLog);
    QFETCH(QString, output);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (damagedLog) {
        QFile log(dir.filePath(u"Log.dbt"_s));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("TPF1 not a table");
    }
    const QString out = dir.filePath(damagedLog ? u"out"_s : u"missing/out"_s);
    const Result result =
        report({u"--program-dir"_s, dir.path(), u"--working-dir"_s, dir.path(), output, out});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(QString::fromUtf8(result.err).startsWith(message), result.err.constData());
    QVERIFY(!QFile::exists(out));
}

void TestVarnelReport::wrongUsageExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("no output") << QStringList{u"--lang"_s, u"en"_s};
    QTest::newRow("both outputs") << QStringList{u"--pdf"_s, u"a.pdf"_s, u"--csv"_s, u"a.csv"_s};
    QTest::newRow("missing value") << QStringList{u"--pdf"_s};
    QTest::newRow("unknown option") << QStringList{u"--site"_s, u"x"_s, u"--pdf"_s, u"a.pdf"_s};
    QTest::newRow("unknown language") << QStringList{u"--lang"_s, u"de"_s, u"--pdf"_s, u"a.pdf"_s};
    QTest::newRow("not a date") << QStringList{u"--from"_s, u"2026-02-30"_s, u"--pdf"_s,
                                               u"a.pdf"_s};
    QTest::newRow("from after to") << QStringList{u"--from"_s,     u"2026-03-02"_s, u"--to"_s,
                                                  u"2026-03-01"_s, u"--pdf"_s,      u"a.pdf"_s};
}

void TestVarnelReport::wrongUsageExitsWithTwo()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const Result result = runTool(m_program, args, dir.path());
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.startsWith("usage: varnel-report") ||
                 result.err.startsWith("varnel-report: "),
             result.err.constData());
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestVarnelReport)
#include "tst_varnelreport.moc"
