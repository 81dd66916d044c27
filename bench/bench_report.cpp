// The logbook report from a full Event log (30000 rows: fifteen periodic tests of 2000 devices,
// with failures and battery events) beside the baseline of only loading the three files.
#include "FullData.h"
#include "common/Table.h"
#include "common/UnixTime.h"
#include "report/LogbookBuilder.h"
#include "report/LogbookCsv.h"
#include "report/LogbookPdf.h"
#include "report/PdfHeap.h"
#include "report/ReportFiles.h"
#include "report/ReportFonts.h"
#include "storage/GridTableFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The log loop below fills rows 1 to kLogRows - 1, so 29999 entries are written.
constexpr int kDevices = 2000;
constexpr int kLogRows = 30000;
// A fixed moment anchors both the written timestamps and the twelve-month report period, so every
// run reports on the same rows.
const qint64 kNow = UnixTime::fromCivil(2026, 12, 13, 12, 0);

QString deviceName(int device)
{
    return u"Клиент %1, сграда %2"_s.arg(device).arg(device % 40);
}

// Each test cycle takes kDevices + 2 rows: device 0 starts it and moves the clock 21 days on,
// devices 1 to 2000 report, and 2001 ends it. The 29999 rows hold fourteen full cycles (28028
// rows) and 1971 rows of a fifteenth, which has no end row.
void writeFiles(const QString &dir)
{
    FullData::writeClientsAndDevices(dir, kDevices, kDevices);

    // A test every three weeks over the last year; battery reports between tests.
    Table log(3);
    log.setRows(kLogRows);
    // The first test lands 309 days before kNow and the fifteenth 15 days before it, so every test
    // falls inside the last twelve months.
    qint64 at = kNow - 330 * 86400;
    int device = 0;
    for (int row = 1; row < kLogRows; ++row) {
        QString text;
        QString name;
        if (device == 0) {
            text = u"Периодичен тест стартиран"_s;
            at += 21 * 86400;
        } else if (device > kDevices) {
            text = u"Периодичен тест завършен"_s;
        } else if (device % 97 == 0) {
            text = u"Ниско батерийно захранване"_s;
            name = deviceName(device);
        } else {
            text = device % 10 == 0 ? u"Неизправно устройство"_s : u"Устройството в изправност"_s;
            name = deviceName(device);
        }
        // Devices share a minute in groups of 60: device 125 is stamped 120 s after its test
        // start.
        log.setCell(0, row, UnixTime::tableFormat(at + device / 60 * 60));
        log.setCell(1, row, name);
        log.setCell(2, row, text);
        // After device 2001 the counter wraps to 0, which starts the next test.
        device = device > kDevices ? 0 : device + 1;
    }
    GridTableFile::save(log, QDir(dir).filePath(u"Log.dbt"_s));
}

const QTemporaryDir &dataDir()
{
    static const QTemporaryDir kDir;
    // The comma expression writes the files once, on the first call, after the directory exists;
    // later calls reuse them.
    static const bool kWritten = (writeFiles(kDir.path()), true);
    Q_UNUSED(kWritten);
    return kDir;
}

void BM_LoadThreeFiles(benchmark::State &state)
{
    const QString dir = dataDir().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportFiles::read(dir, dir));
}
BENCHMARK(BM_LoadThreeFiles)->Unit(benchmark::kMillisecond);

// Reads the three files on every call, so each report timing includes the load that
// BM_LoadThreeFiles measures alone.
Logbook logbook(const QString &dir)
{
    return LogbookBuilder::build(ReportFiles::read(dir, dir), ReportPeriod::lastTwelveMonths(kNow),
                                 kNow, u"bench"_s);
}

void BM_ReportCsv(benchmark::State &state)
{
    const QString dir = dataDir().path();
    const QString out = QDir(dir).filePath(u"report.csv"_s);
    for (auto _ : state)
        LogbookCsv::write(logbook(dir), LogbookTexts(LogbookTexts::Language::Bulgarian), out);
}
BENCHMARK(BM_ReportCsv)->Unit(benchmark::kMillisecond);

void BM_ReportPdf(benchmark::State &state)
{
    const QString dir = dataDir().path();
    const QString out = QDir(dir).filePath(u"report.pdf"_s);
    for (auto _ : state)
        LogbookPdf::write(logbook(dir), LogbookTexts(LogbookTexts::Language::Bulgarian), out);
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Falls back to the offscreen platform only when none is set, so the GUI application can start
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As varnel-report starts.
    PdfHeap::keepPageBuffers();
    QGuiApplication app(argc, argv);
    // Called once before any benchmark runs, so its first-call cost stays outside the timings.
    ReportFonts::family();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
