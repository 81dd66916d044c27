// What the whole-file saves of a grown site cost the window thread: the Event log at 30000 rows
// ("Log.dbt": every 1000 entries, at the end of a test, before a backup or restore, at exit) and
// the Client table at 50000 clients ("clients.dbt": closing the client window, a registration,
// an import). Each is measured twice in the same run: as saved now (a snapshot on the window
// thread, the file written, synced and digested on a worker) and the same file written whole on
// the window thread, as before. The window thread's share includes the first change after the
// snapshot, which is when the table stops sharing its cells with it. Counter worker_ms: the
// worker's time for the same save, waited for outside the measured time.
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
    ClientTables clients{tables.clients(), tables.devices(),     problems, messages,
                         tables,           tables.clientsPath(), reports};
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
    double workerMs = 0;
    for (auto _ : state) {
        QElapsedTimer window;
        window.start();
        s.log.SaveLog();
        touch(s.log.table());
        state.SetIterationTime(double(window.nsecsElapsed()) / 1e9);
        QElapsedTimer worker;
        worker.start();
        s.log.waitForSaves();
        workerMs += msSince(worker);
    }
    state.counters["rows"] = s.log.table().rows();
    state.counters["worker_ms"] = workerMs / double(state.iterations());
}
BENCHMARK(BM_LogSave)->UseManualTime()->Unit(benchmark::kMillisecond);

// As before: the file built, written, synced and digested, and the journal emptied, all on the
// window thread.
void BM_LogSaveOnWindowThread(benchmark::State &state)
{
    Site &s = site();
    const QString path = s.elsewhere.filePath(u"Log.dbt"_s);
    EventJournal journal(s.elsewhere.filePath(u"Log.jnl"_s));
    for (auto _ : state) {
        QElapsedTimer window;
        window.start();
        const QByteArray bytes = GridTableFile::toBytes(s.log.table());
        GridTableFile::saveBytes(bytes, path);
        journal.reset(EventJournal::digestOf(bytes));
        touch(s.log.table());
        state.SetIterationTime(double(window.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = s.log.table().rows();
}
BENCHMARK(BM_LogSaveOnWindowThread)->UseManualTime()->Unit(benchmark::kMillisecond);

// Closing the client window: the save, then the operator's next edit of the Client table.
void BM_ClientSave(benchmark::State &state)
{
    Site &s = site();
    Table &clients = s.tables.clients();
    double workerMs = 0;
    int edit = 0;
    for (auto _ : state) {
        QElapsedTimer window;
        window.start();
        s.clients.SaveClients();
        clients.setCell(1, 1, u"Клиент 1, сграда %1"_s.arg(++edit));
        state.SetIterationTime(double(window.nsecsElapsed()) / 1e9);
        QElapsedTimer worker;
        worker.start();
        s.clients.waitForSaves();
        workerMs += msSince(worker);
    }
    state.counters["rows"] = clients.rows();
    state.counters["worker_ms"] = workerMs / double(state.iterations());
}
BENCHMARK(BM_ClientSave)->UseManualTime()->Unit(benchmark::kMillisecond);

// As before: "clients.dbt" built and written on the window thread.
void BM_ClientSaveOnWindowThread(benchmark::State &state)
{
    Site &s = site();
    Table &clients = s.tables.clients();
    const QString path = s.elsewhere.filePath(u"clients.dbt"_s);
    int edit = 0;
    for (auto _ : state) {
        QElapsedTimer window;
        window.start();
        GridTableFile::save(clients, path);
        clients.setCell(1, 1, u"Клиент 1, сграда %1"_s.arg(++edit));
        state.SetIterationTime(double(window.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = clients.rows();
}
BENCHMARK(BM_ClientSaveOnWindowThread)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
