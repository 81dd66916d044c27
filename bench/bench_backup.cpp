// How long a backup holds the window thread with full data files (the start-up and daily run,
// and the settings window's Backup button), beside a baseline that only reads the three files
// once. The argument is the number of clients.
#include "common/UnixTime.h"
#include "console/Console.h"
#include "modem/SteadyClock.h"
#include "support/ManualClock.h"

#include "FullData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDevices = 2000;
constexpr int kLogRows = 30000;

QString dataDir(int clients)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    auto &dir = dirs[clients];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        FullData::writeFullData(dir->path(), clients, kDevices, kLogRows);
    }
    return dir->path();
}

void BM_BaselineReadFiles(benchmark::State &state)
{
    const QDir dir(dataDir(int(state.range(0))));
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const char *name : {"clients.dbt", "Log.dbt", "ClientLog.dbt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// Time spent on the calling (window) thread by one backup; an archive left to a worker is
// waited for outside the timed part.
template <typename Run> void timeBackup(benchmark::State &state, Run run)
{
    const QString dir = dataDir(int(state.range(0)));
    ManualClock clock(FullData::kNow);
    SteadyClock steady;
    Console console(Console::Paths{dir, dir, u"varnel"_s, {}, false}, clock, steady);
    console.start();
    const QDir archiveFolder(QDir(dir).filePath(u"Archive"_s));
    for (auto _ : state) {
        run(console);
        state.PauseTiming();
        // An archive left to a worker is complete once it has its name.
        const QString archive =
            archiveFolder.filePath(UnixTime::archiveStamp(clock.now()) + u".zip"_s);
        while (!QFile::exists(archive))
            QThread::msleep(1);
        QDir(archiveFolder).removeRecursively();
        clock.advance(60);
        state.ResumeTiming();
    }
}

void BM_BackupTimerOnWindowThread(benchmark::State &state)
{
    timeBackup(state, [](Console &console) { console.backupSchedule().BackupTimerTimer(); });
}

void BM_BackupButtonOnWindowThread(benchmark::State &state)
{
    timeBackup(state, [](Console &console) { console.commands().backUpNow(); });
}

} // namespace

BENCHMARK(BM_BaselineReadFiles)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
// Fixed iterations: the untimed wait for each archive is far longer than the timed part.
BENCHMARK(BM_BackupTimerOnWindowThread)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupButtonOnWindowThread)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
