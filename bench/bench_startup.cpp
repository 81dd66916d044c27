// Start-up of the console core (settings, tables, Event log, problem lists) with a full Event
// log and 2000 devices, beside the same start-up with no data files at all.
#include "common/Table.h"
#include "console/Console.h"
#include "modem/SteadyClock.h"
#include "support/ManualClock.h"

#include "FullData.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDevices = 2000;
constexpr int kLogRows = 30000;

void startUp(benchmark::State &state, bool withData)
{
    QTemporaryDir dir;
    if (withData)
        FullData::writeFullData(dir.path(), kDevices, kDevices, kLogRows);
    ManualClock clock(FullData::kNow);
    SteadyClock steady;
    for (auto _ : state) {
        auto console = std::make_unique<Console>(
            Console::Paths{dir.path(), dir.path(), u"varnel"_s, {}, false}, clock, steady);
        console->start();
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
