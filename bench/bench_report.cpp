// The logbook report from a full Event log (30000 rows: fifteen periodic tests of 2000 devices,
// with failures and battery events) beside the baseline of only loading the three files.
#include "FullData.h"
#include "common/Table.h"
#include "common/UnixTime.h"
#include "report/LogbookBuilder.h"
#include "report/LogbookCsv.h"
#include "report/LogbookPdf.h"
#include "report/ReportFiles.h"
#include "report/ReportFonts.h"
#include "storage/GridTableFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kDevices = 2000;
constexpr int kLogRows = 30000;
const qint64 kNow = UnixTime::fromCivil(2026, 12, 13, 12, 0);

QString deviceName(int device)
{
    return QStringLiteral("Клиент %1, сграда %2").arg(device).arg(device % 40);
}

void writeFiles(const QString &dir)
{
    FullData::writeClientsAndDevices(dir, kDevices, kDevices);

    // A test every three weeks over the last year; battery reports between tests.
    Table log(3);
    log.setRows(kLogRows);
    qint64 at = kNow - 330 * 86400;
    int device = 0;
    for (int row = 1; row < kLogRows; ++row) {
        QString text;
        QString name;
        if (device == 0) {
            text = QStringLiteral("Периодичен тест стартиран");
            at += 21 * 86400;
        } else if (device > kDevices) {
            text = QStringLiteral("Периодичен тест завършен");
        } else if (device % 97 == 0) {
            text = QStringLiteral("Ниско батерийно захранване");
            name = deviceName(device);
        } else {
            text = device % 10 == 0 ? QStringLiteral("Неизправно устройство")
                                    : QStringLiteral("Устройството в изправност");
            name = deviceName(device);
        }
        log.setCell(0, row, UnixTime::tableFormat(at + device / 60 * 60));
        log.setCell(1, row, name);
        log.setCell(2, row, text);
        device = device > kDevices ? 0 : device + 1;
    }
    GridTableFile::save(log, QDir(dir).filePath(QStringLiteral("Log.dbt")));
}

const QTemporaryDir &dataDir()
{
    static const QTemporaryDir kDir;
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

Logbook logbook(const QString &dir)
{
    return LogbookBuilder::build(ReportFiles::read(dir, dir), ReportPeriod::lastTwelveMonths(kNow),
                                 kNow, u"bench"_qs);
}

void BM_ReportCsv(benchmark::State &state)
{
    const QString dir = dataDir().path();
    const QString out = QDir(dir).filePath(QStringLiteral("report.csv"));
    for (auto _ : state)
        LogbookCsv::write(logbook(dir), LogbookTexts(LogbookTexts::Language::Bulgarian), out);
}
BENCHMARK(BM_ReportCsv)->Unit(benchmark::kMillisecond);

void BM_ReportPdf(benchmark::State &state)
{
    const QString dir = dataDir().path();
    const QString out = QDir(dir).filePath(QStringLiteral("report.pdf"));
    for (auto _ : state)
        LogbookPdf::write(logbook(dir), LogbookTexts(LogbookTexts::Language::Bulgarian), out);
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ReportFonts::family();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
