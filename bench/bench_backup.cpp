// How long the start-up and daily backup holds the window thread with full data files, beside a
// baseline that only reads the three files once.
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

using namespace Qt::StringLiterals;

namespace {

constexpr int kClients = 10000;
constexpr int kLogRows = 30000;

QString dataDir()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        FullData::writeFullData(dir.path(), kClients, 2000, kLogRows);
        return dir.path();
    }();
    return path;
}

void BM_BaselineReadFiles(benchmark::State &state)
{
    const QDir dir(dataDir());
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

// Time spent on the calling (window) thread by one timer run; a backup left to a worker is
// waited for outside the timed part.
void BM_BackupTimerOnWindowThread(benchmark::State &state)
{
    const QString dir = dataDir();
    ManualClock clock(FullData::kNow);
    SteadyClock steady;
    Console console(Console::Paths{dir, dir, u"varnel"_s, {}, false}, clock, steady);
    console.start();
    const QDir archiveFolder(QDir(dir).filePath(u"Archive"_s));
    for (auto _ : state) {
        console.backupSchedule().BackupTimerTimer();
        state.PauseTiming();
        // A backup left to a worker is complete once its archive has its name.
        const QString archive =
            archiveFolder.filePath(UnixTime::archiveStamp(clock.now()) + u".zip"_s);
        while (!QFile::exists(archive))
            QThread::msleep(1);
        QDir(archiveFolder).removeRecursively();
        clock.advance(60);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_BaselineReadFiles)->Unit(benchmark::kMillisecond);
// Fixed iterations: the untimed wait for each archive is far longer than the timed part.
BENCHMARK(BM_BackupTimerOnWindowThread)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
