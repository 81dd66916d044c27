// Start-up of the console core (settings, tables, Event log, problem lists) with a full Event
// log and 2000 devices, beside the same start-up with no data files at all.
#include "app/Console.h"
#include "common/Clock.h"
#include "common/Table.h"
#include "modem/SteadyClock.h"
#include "storage/GridTableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kNow = 1710237600;
constexpr int kDevices = 2000;
constexpr int kLogRows = 30000;

void writeFullData(const QString &dir)
{
    Table clients(3);
    Table devices(5);
    clients.setRows(kDevices + 1);
    devices.setRows(kDevices + 1);
    for (int row = 1; row <= kDevices; ++row) {
        const QString name = QStringLiteral("Клиент %1, сграда %2").arg(row).arg(row % 40);
        const QString phone = QStringLiteral("0888%1").arg(row, 6, 10, QLatin1Char('0'));
        clients.setInt(0, row, row);
        clients.setCell(1, row, name);
        clients.setCell(2, row, phone);
        devices.setInt(0, row, row);
        devices.setCell(1, row, name);
        devices.setCell(2, row, phone);
        if (row % 10 == 0)
            devices.setInt(3, row, qint32(kNow));
        if (row % 25 == 0)
            devices.setInt(4, row, qint32(kNow));
    }
    GridTableFile::save(clients, QDir(dir).filePath(QStringLiteral("clients.dbt")));
    GridTableFile::save(devices, QDir(dir).filePath(QStringLiteral("Devices.bin")));

    Table log(3);
    log.setRows(kLogRows);
    for (int row = 1; row < kLogRows; ++row) {
        log.setCell(0, row, QStringLiteral("%1.03.2024 10:%2").arg(1 + row % 28, 2, 10,
                                                                    QLatin1Char('0'))
                                .arg(row % 60, 2, 10, QLatin1Char('0')));
        log.setCell(1, row, QStringLiteral("Клиент %1, сграда %2").arg(row % kDevices).arg(row % 40));
        log.setCell(2, row, QStringLiteral("Неизправно устройство"));
    }
    GridTableFile::save(log, QDir(dir).filePath(QStringLiteral("Log.dbt")));
}

void startUp(benchmark::State &state, bool withData)
{
    QTemporaryDir dir;
    if (withData)
        writeFullData(dir.path());
    ManualClock clock(kNow);
    SteadyClock steady;
    for (auto _ : state) {
        auto console = std::make_unique<Console>(
            Console::Paths{dir.path(), dir.path(), QStringLiteral("varnel")}, clock, steady);
        console->FormShow();
        benchmark::DoNotOptimize(console->eventLog().LogCount());
        state.PauseTiming();
        // Shutdown saves the log; that is not part of start-up.
        console.reset();
        state.ResumeTiming();
    }
}

void BM_StartUpEmpty(benchmark::State &state)
{
    startUp(state, false);
}

void BM_StartUpFullLogAnd2000Devices(benchmark::State &state)
{
    startUp(state, true);
}

} // namespace

BENCHMARK(BM_StartUpEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpFullLogAnd2000Devices)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
