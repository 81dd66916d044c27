/*
 * Runs the built varnel-report program as a child over fixture files, then checks its CSV and PDF
 * output, its exit codes and its messages on standard error. initTestCase writes the logbook
 * fixture and the site setting once into m_dir. Most tests then call report() with quarter() and
 * an output option. PDFs are inspected through the poppler command-line tools, run by runTool and
 * turned into text, word boxes and page images. digest() hashes both input folders before and
 * after a run, to show the report writes nothing into them.
 */
#include "support/LogbookFixture.h"
#include "support/ToolRun.h"

#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "common/UnixTime.h"
#include "config/IniFile.h"
#include "storage/CsvText.h"
#include "storage/GridTableFile.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Must match the site name written to the settings in initTestCase, since the outputs are checked
// against it.
const QString kSite = u"Сграда Център"_s;
// The period as the report prints it. timesIn removes it so that its two timestamps are not taken
// for events.
const QString kPeriod = u"01.01.2026 00:00 – 31.03.2026 23:59"_s;
// pdftotext's word boxes are as tall as DejaVu Sans's ascent and descent: 1.164 times the size.
constexpr double kBoxPerPoint = 1.164;

// One word from pdftotext -bbox: its box in points and its text, left as it appears in the HTML.
struct Word
{
    QRectF box;
    QString text;
};

// Takes the text by value because it strips the period text from its own copy.
QList<QDateTime> timesIn(QString text)
{
    text.remove(kPeriod);
    QList<QDateTime> times;
    // Matches only the "dd.MM.yyyy HH:mm" form, the same form that fromString parses just below.
    static const QRegularExpression kTime(uR"(\d\d\.\d\d\.\d{4} \d\d:\d\d)"_s);
    for (const QRegularExpressionMatch &match : kTime.globalMatch(text))
        times.append(QDateTime::fromString(match.captured(), u"dd.MM.yyyy HH:mm"_s));
    return times;
}

// The longest unbroken vertical run of one colour in the lower half of a page, in pixels.
int tallestRun(const QImage &page, QRgb color)
{
    int tallest = 0;
    for (int x = 0; x < page.width(); ++x) {
        int run = 0;
        // Scans only from mid-height down, so the upper half of the page never counts. A pixel of
        // any other colour, such as an anti-aliased edge, resets the run.
        for (int y = page.height() / 2; y < page.height(); ++y) {
            run = page.pixel(x, y) == color ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
    }
    return tallest;
}

} // namespace

// The built varnel-report program, run as an operator would run it beside a console's files.
class TestVarnelReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvHoldsTheTablesAndTheSite();
    void pdfEveryPageHeadedInTimeOrder();
    void pdfInEnglish();
    void entryOfARunningConsoleIsReported();
    void siteFromSettingsOrOption_data();
    void siteFromSettingsOrOption();
    void aSingleFailureIsVisible();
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
    int pageCount(const QString &pdf);
    QList<QList<Word>> words(const QString &pdf);
    QImage page(const QString &pdf, int number);
    void keepScreenshot(const QImage &image, const QString &name);
    QByteArray digest() const;

    QTemporaryDir m_dir;
    QString m_program;
    QString m_programDir;
    QString m_workingDir;
};

void TestVarnelReport::initTestCase()
{
    // The test needs VARNEL_BIN_DIR to point at the build's binaries, and fails at once if the
    // program is not there.
    m_program = qEnvironmentVariable("VARNEL_BIN_DIR") + u"/varnel-report"_s;
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
    // The PDF checks depend on these three tools, so their absence is reported here rather than as
    // confusing failures later.
    for (const QString &tool : {u"pdftotext"_s, u"pdfinfo"_s, u"pdftoppm"_s})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 "poppler-utils missing: run scripts/install-deps.sh");
    m_programDir = m_dir.filePath(u"prog"_s);
    m_workingDir = m_dir.filePath(u"work"_s);
    QVERIFY(QDir().mkpath(m_programDir));
    QVERIFY(QDir().mkpath(m_workingDir));
    // Program and working folders are kept separate, so the report must read each file from the
    // right one.
    LogbookFixture::writeFiles(m_programDir, m_workingDir);
    // The site as the settings window writes it.
    IniFile(QDir(m_programDir).filePath(u"varnel.ini"_s)).writeText(u"Site", u"Name", kSite);
}

TestVarnelReport::Result TestVarnelReport::report(const QStringList &args)
{
    return runTool(m_program, args);
}

QStringList TestVarnelReport::quarter() const
{
    // The start is given in ISO form and the end in dd.MM.yyyy, so the program must accept both
    // forms.
    return {u"--program-dir"_s, m_programDir,    u"--working-dir"_s, m_workingDir,
            u"--from"_s,        u"2026-01-01"_s, u"--to"_s,          u"31.03.2026"_s};
}

QString TestVarnelReport::pdfText(const QString &pdf, const QStringList &options)
{
    // The "-" sends the text to standard output. If the tool fails, an empty string comes back and
    // every later contains() check fails.
    const Result text = runTool(u"pdftotext"_s, options + QStringList{pdf, u"-"_s});
    return text.exitCode == 0 ? QString::fromUtf8(text.out) : QString();
}

int TestVarnelReport::pageCount(const QString &pdf)
{
    const Result info = runTool(u"pdfinfo"_s, {pdf});
    const QRegularExpressionMatch pages =
        QRegularExpression(uR"(\nPages:\s+(\d+))"_s).match(QString::fromUtf8(info.out));
    // Returns 0 when pdfinfo gives no Pages line, which the page-count checks then catch.
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

// Every word of every page with its box, in points.
QList<QList<Word>> TestVarnelReport::words(const QString &pdf)
{
    // With -bbox, pdftotext writes HTML with one word element per word, carrying its box in
    // points.
    const QString html = pdfText(pdf, {u"-bbox"_s});
    static const QRegularExpression kWord(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re"_s);
    QList<QList<Word>> pages;
    // Splitting on "<page " leaves the document head as the first part, and mid(1) drops it, so
    // index i holds page i + 1.
    for (const QString &pageHtml : html.split(u"<page "_s).mid(1)) {
        // The entry is added even for a page without words, so the list length still equals the
        // page count.
        QList<Word> &onPage = pages.emplace_back();
        for (const QRegularExpressionMatch &m : kWord.globalMatch(pageHtml)) {
            onPage.append({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                           m.captured(5)});
        }
    }
    return pages;
}

QImage TestVarnelReport::page(const QString &pdf, int number)
{
    // Every call writes to the same stem, so each image overwrites the last; the QImage is loaded
    // before the next call.
    const QString stem = m_dir.filePath(u"page"_s);
    const QString n = QString::number(number);
    // -singlefile writes stem.png with no page suffix, and -r 100 sets 100 dots per inch, which
    // the pixel thresholds in the tests depend on.
    if (runTool(u"pdftoppm"_s,
                {u"-png"_s, u"-r"_s, u"100"_s, u"-f"_s, n, u"-l"_s, n, u"-singlefile"_s, pdf, stem})
            .exitCode != 0)
        return QImage();
    return QImage(stem + u".png"_s);
}

// Pages as pictures, for a person to look at, beside the build's other screenshots.
void TestVarnelReport::keepScreenshot(const QImage &image, const QString &name)
{
    // Saved to a screenshots folder one level above VARNEL_BIN_DIR.
    const QString shots =
        QDir(qEnvironmentVariable("VARNEL_BIN_DIR")).absoluteFilePath(u"../screenshots"_s);
    QVERIFY(QDir().mkpath(shots));
    QVERIFY(image.save(shots + u'/' + name));
}

QByteArray TestVarnelReport::digest() const
{
    // Hashes each file's name plus its contents, in name order and hidden files included.
    // Subfolders are not entered, so an added, removed or changed file changes the digest.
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

void TestVarnelReport::csvHoldsTheTablesAndTheSite()
{
    const QByteArray before = digest();
    const QString csv = m_dir.filePath(u"report.csv"_s);
    const Result result = report(quarter() + QStringList{u"--lang"_s, u"en"_s, u"--csv"_s, csv});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    // Equal digests mean the run left the input folders as they were.
    QCOMPARE(digest(), before);

    Table table(1);
    CsvText::load(table, csv);
    QCOMPARE(table.cell(0, 0), u"Emergency lighting logbook"_s);
    QCOMPARE(table.cell(1, 1), kSite);
    QCOMPARE(table.cell(1, 2), kPeriod);
    // Finds the caption row "Devices" in column 0. The column header is the next row and the first
    // device row comes after it.
    int devices = 0;
    while (devices < table.rows() && table.cell(0, devices) != u"Devices"_s)
        ++devices;
    // Makes sure the header row and the first device row both exist before they are read.
    QVERIFY(devices + 2 < table.rows());
    QStringList header;
    QStringList first;
    for (int col = 0; col < table.cols(); ++col) {
        header.append(table.cell(col, devices + 1));
        first.append(table.cell(col, devices + 2));
    }
    QCOMPARE(header, (QStringList{u"No."_s, u"Name"_s, u"Phone"_s, u"Tests"_s, u"Passed"_s,
                                  u"Failed"_s, u"Last result"_s, u"Date"_s, u"Low battery events"_s,
                                  u"Battery"_s, u"Registered"_s}));
    // Only the first eight columns are compared; the remaining cells are left unchecked.
    QCOMPARE(first.mid(0, 8), (QStringList{u"2"_s, u"Сграда Б"_s, u"0888000002"_s, u"3"_s, u"1"_s,
                                           u"2"_s, u"Failed"_s, u"01.03.2026 09:02"_s}));
    // The name cell of the third device row.
    QCOMPARE(table.cell(1, devices + 4), LogbookFixture::kMarkupName);
    // Expects this label three rows from the end.
    QCOMPARE(table.cell(0, table.rows() - 3), u"Responsible person"_s);
}

void TestVarnelReport::pdfEveryPageHeadedInTimeOrder()
{
    const QByteArray before = digest();
    const QString pdf = m_dir.filePath(u"report.pdf"_s);
    const Result result = report(quarter() + QStringList{u"--pdf"_s, pdf});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QCOMPARE(digest(), before);

    // The cover in drawing order: title, site, period, then each total above its caption, in
    // the singular for a count of one.
    const QString cover = pdfText(pdf, {u"-raw"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s});
    // Escapes each word and joins them with \s+, so the text still matches where pdftotext breaks
    // lines or spaces words differently.
    const auto spaced = [](const QString &text) {
        QStringList escaped;
        for (const QString &word : text.split(u' '))
            escaped.append(QRegularExpression::escape(word));
        return escaped.join(uR"(\s+)"_s);
    };
    // \s+\S+\s+\S+\s+ skips the two tokens after the prepared label, which change from run to run.
    const QString totals =
        spaced(u"Дневник на аварийното осветление Обект "_s + kSite + u" Период "_s + kPeriod +
               u" Изготвен"_s) +
        uR"(\s+\S+\s+\S+\s+)"_s +
        spaced(u"5 Устройства 2 Проведени периодични тестове 0 Тестове без неизправни "
               u"устройства 1 Неизправно устройство сега 1 Устройство с ниска батерия сега "
               u"Какво се проверява Периодичният тест е тестово обаждане на контролера"_s);
    QVERIFY2(QRegularExpression(totals).match(cover).hasMatch(), qPrintable(cover));

    const Result info = runTool(u"pdfinfo"_s, {pdf});
    const QString infoText = QString::fromUtf8(info.out);
    // pdfinfo pads its labels with spaces, so the expected lines carry the same padding.
    for (
        const QString &line :
        {u"Title:           Дневник на аварийното осветление"_s,
         u"Subject:         Периодични тестове, неизправности и батерии на аварийното осветление, "_s +
             kPeriod,
         u"Author:          "_s + kSite})
        QVERIFY2(infoText.contains(line), qPrintable(infoText));

    const int pages = pageCount(pdf);
    QVERIFY(pages >= 4);
    QList<QDateTime> events;
    QList<QDateTime> faults;
    QString months;
    for (int n = 1; n <= pages; ++n) {
        const QString number = QString::number(n);
        const QString text = pdfText(pdf, {u"-raw"_s, u"-f"_s, number, u"-l"_s, number});
        // Every page must repeat the title, the site and the period, along with its own "page n of
        // m" label.
        for (const QString &heading : {u"Дневник на аварийното осветление"_s, kSite, kPeriod,
                                       u"Стр. %1 от %2"_s.arg(n).arg(pages)})
            QVERIFY2(text.contains(heading), qPrintable(number + u": "_s + heading));
        // Collects event times only from pages that carry the events section. Months are appended
        // in a fixed order, so the string shows which of the three had a heading.
        if (text.contains(u"Неизправности и събития"_s)) {
            events += timesIn(text);
            for (const QString &month : {u"Януари"_s, u"Февруари"_s, u"Март"_s})
                months += text.contains(month + u" 2026"_s) ? month + u' ' : QString();
        }
        if (text.contains(u"Проследяване на неизправностите"_s)) {
            faults += timesIn(text);
            // Where the follow-up section reaches the last page, that page must carry the
            // responsible-person label.
            QVERIFY(text.contains(u"Отговорно лице"_s) || n < pages);
        }
    }
    QCOMPARE(events.size(), 8);
    QVERIFY(std::is_sorted(events.cbegin(), events.cend()));
    QCOMPARE(events.first(), QDateTime(QDate(2026, 1, 10), QTime(9, 2)));
    QCOMPARE(months, u"Януари Февруари Март "_s);
    // The follow-up rows must appear in exactly this order, and none may be missing or extra.
    QCOMPARE(faults, (QList<QDateTime>{QDateTime(QDate(2026, 1, 10), QTime(9, 2)),
                                       QDateTime(QDate(2026, 2, 15), QTime(8, 0)),
                                       QDateTime(QDate(2026, 3, 1), QTime(9, 2)),
                                       QDateTime(QDate(2026, 3, 6), QTime(12, 0)),
                                       QDateTime(QDate(2026, 3, 31), QTime(23, 59))}));

    // No text smaller than 9 pt, and none drawn over another (a header too wide for its column
    // would run into the next one).
    const QList<QList<Word>> pageWords = words(pdf);
    QCOMPARE(pageWords.size(), pages);
    for (const QList<Word> &onPage : pageWords) {
        for (qsizetype i = 0; i < onPage.size(); ++i) {
            const Word &word = onPage[i];
            // For 9 pt text the box is 9 × 1.164 = 10.476 points tall; the 0.01 allows for
            // rounding in pdftotext's output.
            QVERIFY2(word.box.height() >= 9 * kBoxPerPoint - 0.01, qPrintable(word.text));
            for (qsizetype j = i + 1; j < onPage.size(); ++j) {
                const QRectF overlap = word.box.intersected(onPage[j].box);
                // Boxes that share less than half a point of width or one point of height count as
                // touching, not overlapping. Every pair on a page is compared.
                QVERIFY2(overlap.width() < 0.5 || overlap.height() < 1,
                         qPrintable(word.text + u" / "_s + onPage[j].text));
            }
        }
    }

    const QImage first = page(pdf, 1);
    QVERIFY(!first.isNull());
    // Wider than tall, so the page is in landscape.
    QVERIFY(first.width() > first.height());
    // Both charts carry bars: passed tests in green, battery reports in orange.
    QVERIFY(tallestRun(first, qRgb(67, 160, 71)) > 20);
    QVERIFY(tallestRun(first, qRgb(251, 140, 0)) > 20);
    keepScreenshot(first, u"report.png"_s);
    keepScreenshot(page(pdf, 2), u"report-page2.png"_s);
    // Walks back from the last page to page 2 and keeps the last page whose plain text has the
    // follow-up heading on a line of its own.
    for (int n = pages; n > 1; --n) {
        const QString number = QString::number(n);
        if (!pdfText(pdf, {u"-f"_s, number, u"-l"_s, number})
                 .contains(u"Проследяване на неизправностите\n"_s))
            continue;
        keepScreenshot(page(pdf, n), u"report-followup.png"_s);
        break;
    }
}

void TestVarnelReport::pdfInEnglish()
{
    const QString pdf = m_dir.filePath(u"report-en.pdf"_s);
    QCOMPARE(report(quarter() + QStringList{u"--lang"_s, u"en"_s, u"--pdf"_s, pdf}).exitCode, 0);
    const QString all = pdfText(pdf);
    for (const QString &text :
         {u"Emergency lighting logbook"_s, u"Periodic tests run"_s, u"Device trouble"_s,
          u"GSM disconnected"_s, u"Low battery"_s, u"Сграда Б"_s, u"What is tested"_s,
          u"Fault follow-up"_s, u"Action taken"_s, u"Responsible person"_s, u"Page 2 of"_s,
          u"January 2026"_s})
        QVERIFY2(all.contains(text), qPrintable(text));
    // No text from the default language may be left in the English report.
    QVERIFY(!all.contains(u"Неизправно устройство"_s));
}

void TestVarnelReport::entryOfARunningConsoleIsReported()
{
    QTemporaryDir dir;
    // One folder serves as both program and working folder for this test.
    LogbookFixture::writeFiles(dir.path(), dir.path());
    // The console records an SMS after its last whole-log save and goes on running.
    ManualClock clock(UnixTime::fromCivil(2026, 3, 20, 11, 0));
    OperatorChannel reports;
    EventLog log(clock, dir.path(), reports);
    // The log is loaded and an entry is added after it. The report must pick up that later entry
    // as well as the saved log.
    log.LoadLog();
    log.AddToLog(u"020", u"Сграда А"_s);
    const QStringList args{u"--program-dir"_s, dir.path(),     u"--working-dir"_s,
                           dir.path(),         u"--from"_s,    u"2026-01-01"_s,
                           u"--to"_s,          u"2026-03-31"_s};

    const QString csv = dir.filePath(u"report.csv"_s);
    QCOMPARE(report(args + QStringList{u"--csv"_s, csv}).exitCode, 0);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Listed among the events and the faults, and counted with the device's battery reports.
    QCOMPARE(text.count(u"20.03.2026 11:00,Сграда А,Ниско батерийно захранване"_s), 2);
    QVERIFY2(text.contains(u"Сграда А,0888000001,2,2,0,Изправно,01.03.2026 09:01,3,"_s),
             qPrintable(text));

    const QString pdf = dir.filePath(u"report.pdf"_s);
    QCOMPARE(report(args + QStringList{u"--pdf"_s, pdf}).exitCode, 0);
    // The PDF must show the entry in the same two places.
    QCOMPARE(pdfText(pdf).count(u"20.03.2026 11:00"_s), 2);
}

void TestVarnelReport::siteFromSettingsOrOption_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<QString>("site");
    QTest::newRow("settings") << u"Склад 3"_s << QStringList() << u"Склад 3"_s;
    // The option's value has surrounding spaces and an inner newline, and the expected site shows
    // that whitespace is trimmed and the newline becomes a single space.
    QTest::newRow("option over settings")
        << u"Склад 3"_s << QStringList{u"--site"_s, u" Склад\n4 "_s} << u"Склад 4"_s;
    // Without a setting or an option, the site falls back to the machine's host name.
    QTest::newRow("neither") << QString() << QStringList() << QSysInfo::machineHostName();
}

void TestVarnelReport::siteFromSettingsOrOption()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, option);
    QFETCH(QString, site);
    // A fresh folder with no logs and no period options, so only the site heading is under test.
    QTemporaryDir dir;
    if (!settings.isEmpty())
        IniFile(dir.filePath(u"varnel.ini"_s)).writeText(u"Site", u"Name", settings);
    const QString csv = dir.filePath(u"report.csv"_s);
    QCOMPARE(report(option + QStringList{u"--program-dir"_s, dir.path(), u"--working-dir"_s,
                                         dir.path(), u"--csv"_s, csv})
                 .exitCode,
             0);
    Table table(1);
    CsvText::load(table, csv);
    QCOMPARE(table.cell(1, 1), site);
}

void TestVarnelReport::aSingleFailureIsVisible()
{
    // One test of a site of fifty devices, one of which failed.
    QTemporaryDir dir;
    Table log(3);
    // 53 rows: the header, the start row, fifty device rows and the end row.
    log.setRows(53);
    log.setCell(0, 1, u"10.01.2026 09:00"_s);
    log.setCell(2, 1, u"Периодичен тест стартиран"_s);
    for (int device = 0; device < 50; ++device) {
        log.setCell(0, device + 2, u"10.01.2026 09:01"_s);
        log.setCell(1, device + 2, u"Лампа %1"_s.arg(device));
        // Exactly one device, number 7, fails.
        log.setCell(2, device + 2,
                    device == 7 ? u"Неизправно устройство"_s : u"Устройството в изправност"_s);
    }
    log.setCell(0, 52, u"10.01.2026 09:30"_s);
    log.setCell(2, 52, u"Периодичен тест завършен"_s);
    GridTableFile::save(log, dir.filePath(u"Log.dbt"_s));
    const QString pdf = dir.filePath(u"report.pdf"_s);
    QCOMPARE(report({u"--program-dir"_s, dir.path(), u"--working-dir"_s, dir.path(), u"--from"_s,
                     u"2026-01-01"_s, u"--to"_s, u"2026-01-31"_s, u"--pdf"_s, pdf})
                 .exitCode,
             0);
    // At 100 dots per inch three millimetres are about twelve dots.
    const int failed = tallestRun(page(pdf, 1), qRgb(229, 57, 53));
    // About twelve dots are expected; a threshold of 11 allows one pixel lost to rounding.
    QVERIFY2(failed >= 11, qPrintable(QString::number(failed)));
    // The axis ends at the data, in whole steps: 0 to 50 for fifty devices.
    const QString cover = pdfText(pdf, {u"-raw"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s});
    // Tick labels 0 to 50 must appear in order, separated by whitespace.
    QVERIFY2(QRegularExpression(uR"(\b0\s+10\s+20\s+30\s+40\s+50\s)"_s).match(cover).hasMatch(),
             qPrintable(cover));
    // Labels beyond 50 would mean the axis runs past the data.
    QVERIFY(!QRegularExpression(uR"(\b(60|80|100)\s)"_s).match(cover).hasMatch());
}

void TestVarnelReport::emptyFolders()
{
    QTemporaryDir empty;
    const QString pdf = m_dir.filePath(u"empty.pdf"_s);
    const QString csv = m_dir.filePath(u"empty.csv"_s);
    const QStringList dirs{u"--program-dir"_s, empty.path(), u"--working-dir"_s, empty.path()};
    QCOMPARE(report(dirs + QStringList{u"--lang"_s, u"en"_s, u"--pdf"_s, pdf}).exitCode, 0);
    QVERIFY(pdfText(pdf).contains(u"Nothing recorded in the period"_s));
    QCOMPARE(report(dirs + QStringList{u"--lang"_s, u"en"_s, u"--csv"_s, csv}).exitCode, 0);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The CSV starts with a UTF-8 byte order mark and uses CRLF line ends.
    QVERIFY(text.startsWith("\xEF\xBB\xBF"
                            "Emergency lighting logbook\r\n"));
    // Each table has its caption and header, and no rows.
    QVERIFY(text.contains("\r\nDevices\r\nNo.,Name,"));
    // An empty table is its caption and header, followed by a blank line.
    QVERIFY(text.contains("\r\nFaults and events\r\nDate,Device,Event\r\n\r\n"));
    QVERIFY(text.contains("\r\nFault follow-up\r\nDate,Device,Fault,Action taken,Date,Name,"
                          "Signature\r\n\r\n"));
    // Writing both reports must leave the empty input folder empty.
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
        // A file that begins like a table file but cannot be read as one.
        log.write("TPF1 not a table");
    }
    // With the damaged log, the output goes to a folder that exists. Otherwise it goes under a
    // subfolder that does not exist, so creating the file fails.
    const QString out = dir.filePath(damagedLog ? u"out"_s : u"missing/out"_s);
    const Result result =
        report({u"--program-dir"_s, dir.path(), u"--working-dir"_s, dir.path(), output, out});
    QCOMPARE(result.exitCode, 1);
    // The message must come first on standard error, and no partial output file may be left
    // behind.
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
    QTest::newRow("unknown option") << QStringList{u"--sight"_s, u"x"_s, u"--pdf"_s, u"a.pdf"_s};
    QTest::newRow("blank site") << QStringList{u"--site"_s, u" \t"_s, u"--pdf"_s, u"a.pdf"_s};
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
    // The working directory is a fresh temporary folder, so a relative output such as a.pdf would
    // land there if any were written.
    const Result result = runTool(m_program, args, dir.path());
    QCOMPARE(result.exitCode, 2);
    // Accepts either a usage message or a message prefixed with the program's name.
    QVERIFY2(result.err.startsWith("usage: varnel-report") ||
                 result.err.startsWith("varnel-report: "),
             result.err.constData());
    // Usage errors must create no output at all.
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestVarnelReport)
#include "tst_varnelreport.moc"
