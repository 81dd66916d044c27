// What one SMS event's Event log entry costs to make durable with a 29000-row log: the journal
// (append, data sync, a whole-file rewrite every 1000 entries or at a trim) against the baseline
// of rewriting the whole "Log.dbt" after the event. Counter bytes_per_event is what the process
// handed to write() per event; the time is the window thread's time per event.
#include "common/OperatorChannel.h"
#include "storage/GridTableFile.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600;
constexpr int kEntries = 29000;

// Bytes this process has passed to write() so far.
qint64 bytesWritten()
{
    QFile io(u"/proc/self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

struct FullLog
{
    QTemporaryDir dir;
    ManualClock clock{kNow};
    OperatorChannel reports;
    EventLog log{clock, dir.path(), reports};

    FullLog()
    {
        log.LoadLog();
        for (int i = 0; i < kEntries; ++i)
            log.AddToLog(u"020", u"Клиент %1"_s.arg(i));
        log.SaveLog();
    }
};

void BM_SmsEventJournal(benchmark::State &state)
{
    FullLog f;
    const qint64 before = bytesWritten();
    for (auto _ : state) {
        f.log.AddToLog(u"020", u"Клиент"_s);
        f.log.flushEntries();
    }
    state.counters["bytes_per_event"] =
        benchmark::Counter(double(bytesWritten() - before) / double(state.iterations()));
}
BENCHMARK(BM_SmsEventJournal)->Unit(benchmark::kMillisecond)->Iterations(3000)->UseRealTime();

// A stream of 100 events a second: the journal is synced once per 2 s, after 200 events.
void BM_SmsEventStreamJournal(benchmark::State &state)
{
    constexpr int kBurst = 200;
    FullLog f;
    const qint64 before = bytesWritten();
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            f.log.AddToLog(u"020", u"Клиент"_s);
        f.log.flushEntries();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["bytes_per_event"] =
        benchmark::Counter(double(bytesWritten() - before) / double(state.iterations() * kBurst));
    state.counters["ms_per_event"] =
        benchmark::Counter(double(state.iterations() * kBurst),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SmsEventStreamJournal)->Unit(benchmark::kMillisecond)->Iterations(25)->UseRealTime();

// Baseline: the whole log rewritten after each event.
void BM_BaselineSmsEventWholeFile(benchmark::State &state)
{
    FullLog f;
    const qint64 before = bytesWritten();
    for (auto _ : state) {
        f.log.AddToLog(u"020", u"Клиент"_s);
        GridTableFile::save(f.log.table(), f.log.filePath());
    }
    state.counters["bytes_per_event"] =
        benchmark::Counter(double(bytesWritten() - before) / double(state.iterations()));
}
BENCHMARK(BM_BaselineSmsEventWholeFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
