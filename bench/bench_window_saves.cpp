// What the whole-file saves of a grown site cost the window thread: the Event log at 30000 rows
// ("Log.dbt": every 1000 entries, at the end of a test, before a backup or restore, at exit) and
// the Client table at 50000 clients ("clients.dbt": closing the client window, a registration,
// an import). Each is measured twice in the same run: as saved now (a snapshot on the window
// thread, the file written, synced and digested on a worker) and the same file written whole on
// the window thread, as before. The window thread's share includes the first change after the
// snapshot, which is when the table stops sharing its cells with it. The time is the window
// thread's wall-clock time; counters: window_cpu_ms, the processor time of the window thread
// alone (what a loaded machine cannot inflate), and worker_ms, the worker's wall-clock time for
// the same save, waited for outside the measured time.
#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "i18n/MessageCatalogue.h"
#include "registration/ClientTables.h"
#include "storage/EventJournal.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"

#include "FullData.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

constexpr int kClients = 50000;
constexpr int kDevices = 10000;
constexpr int kLogRows = 30000;

// The site as start-up leaves it: every table loaded from its file.
struct Site
{
    Site()
    {
        FullData::writeFullData(dir.path(), kClients, kDevices, kLogRows);
        tables.loadClients();
        tables.loadDevices();
        log.LoadLog();
        clients.SetClientHeaders();
        clients.LoadClient();
        tables.waitForSaves();
    }

    QTemporaryDir dir;
    QTemporaryDir elsewhere; // for the saves made as before
    ManualClock clock{FullData::kNow};
    OperatorChannel reports;
    MessageCatalogue messages;
    Table problems{4};
    DeviceTables tables{clock, dir.path(), dir.path(), reports};
    EventLog log{clock, dir.path(), reports};
    ClientTables clients{tables.clients(), tables.devices(), problems,
                         messages,         tables,           tables.clientsFile()};
};

Site &site()
{
    static Site *const grown = new Site;
    return *grown;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times the window thread's part of one save; what the worker does is waited for after it.
class WindowTime
{
public:
    explicit WindowTime(benchmark::State &state)
        : m_state(state)
    {
    }
    template <typename Step> void window(Step step)
    {
        const double cpuBefore = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        step();
        m_state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        m_cpuMs += threadCpuMs() - cpuBefore;
    }
    template <typename Wait> void worker(Wait wait)
    {
        QElapsedTimer wall;
        wall.start();
        wait();
        m_workerMs += msSince(wall);
    }
    ~WindowTime()
    {
        const double n = double(m_state.iterations());
        m_state.counters["window_cpu_ms"] = m_cpuMs / n;
        if (m_workerMs > 0)
            m_state.counters["worker_ms"] = m_workerMs / n;
    }
    WindowTime(const WindowTime &) = delete;
    WindowTime &operator=(const WindowTime &) = delete;

private:
    benchmark::State &m_state;
    double m_cpuMs = 0;
    double m_workerMs = 0;
};

// The first change of the log after the snapshot: a cell written in place rather than a new
// entry, so the log keeps its size instead of being trimmed.
void touch(Table &log)
{
    static int count = 0;
    log.setCell(2, 1, u"Ниско батерийно захранване %1"_s.arg(++count));
}

void BM_LogSave(benchmark::State &state)
{
    Site &s = site();
    WindowTime time(state);
    for (auto _ : state) {
        time.window([&] {
            s.log.SaveLog();
            touch(s.log.table());
        });
        time.worker([&] { s.log.waitForSaves(); });
    }
    state.counters["rows"] = s.log.table().rows();
}
BENCHMARK(BM_LogSave)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// As before: the file built, written, synced and digested, and the journal emptied, all on the
// window thread.
void BM_LogSaveOnWindowThread(benchmark::State &state)
{
    Site &s = site();
    const QString path = s.elsewhere.filePath(u"Log.dbt"_s);
    EventJournal journal(s.elsewhere.filePath(u"Log.jnl"_s));
    WindowTime time(state);
    for (auto _ : state) {
        time.window([&] {
            const QByteArray bytes = GridTableFile::toBytes(s.log.table());
            GridTableFile::saveBytes(bytes, path);
            journal.reset(EventJournal::digestOf(bytes));
            touch(s.log.table());
        });
    }
    state.counters["rows"] = s.log.table().rows();
}
BENCHMARK(BM_LogSaveOnWindowThread)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Closing the client window: the save, then the operator's next edit of the Client table.
void BM_ClientSave(benchmark::State &state)
{
    Site &s = site();
    Table &clients = s.tables.clients();
    int edit = 0;
    WindowTime time(state);
    for (auto _ : state) {
        time.window([&] {
            s.clients.SaveClients();
            clients.setCell(1, 1, u"Клиент 1, сграда %1"_s.arg(++edit));
        });
        time.worker([&] { s.clients.waitForSaves(); });
    }
    state.counters["rows"] = clients.rows();
}
BENCHMARK(BM_ClientSave)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// As before: "clients.dbt" built and written on the window thread.
void BM_ClientSaveOnWindowThread(benchmark::State &state)
{
    Site &s = site();
    Table &clients = s.tables.clients();
    const QString path = s.elsewhere.filePath(u"clients.dbt"_s);
    int edit = 0;
    WindowTime time(state);
    for (auto _ : state) {
        time.window([&] {
            GridTableFile::save(clients, path);
            clients.setCell(1, 1, u"Клиент 1, сграда %1"_s.arg(++edit));
        });
    }
    state.counters["rows"] = clients.rows();
}
BENCHMARK(BM_ClientSaveOnWindowThread)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
