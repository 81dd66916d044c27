// Rebuilding the Device table from the Client table after a registration or a removal, for
// growing client lists, beside a baseline that copies the same cells once.
#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "i18n/MessageCatalogue.h"
#include "registration/ClientTables.h"
#include "supervision/ClientsFile.h"
#include "supervision/DeviceTableSaver.h"
#include "support/ManualClock.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Overrides SaveStatusTable with an empty body, so any save of the Device table that the client
// tables ask for writes no file and stays out of the timing.
struct NoSave : DeviceTableSaver
{
    void SaveStatusTable() override {}
};

// Row 0 is left untouched and rows 1 to count get number, name and phone, which is why the table
// has count + 1 rows; row 7, for example, becomes 7, "Клиент 7", "0888000007".
void fillClients(Table &clients, int count)
{
    clients.setRows(count + 1);
    for (int row = 1; row <= count; ++row) {
        clients.setInt(0, row, row);
        clients.setCell(1, row, u"Клиент %1"_s.arg(row));
        clients.setCell(2, row, u"0888%1"_s.arg(row, 6, 10, QLatin1Char('0')));
    }
}

// Baseline: the same rows written once into a table of the same shape.
void BM_BaselineCopyRows(benchmark::State &state)
{
    const int count = int(state.range(0));
    Table clients(3);
    fillClients(clients, count);
    Table devices(5);
    for (auto _ : state) {
        // Each pass restarts from one data row and grows the table by one row per copied client,
        // so the baseline also pays for row-by-row growth.
        devices.beginRebuild();
        devices.setRows(2);
        for (int row = 1; row <= count; ++row) {
            devices.setRows(row + 1);
            devices.setInt(0, row, row);
            devices.setCell(1, row, clients.cell(1, row));
            devices.setCell(2, row, clients.cell(2, row));
        }
        devices.endRebuild();
        benchmark::DoNotOptimize(devices.rows());
    }
}

void BM_AddToDevices(benchmark::State &state)
{
    const int count = int(state.range(0));
    Table clients(3);
    fillClients(clients, count);
    Table devices(5);
    Table problems(4);
    MessageCatalogue messages;
    NoSave saver;
    OperatorChannel reports;
    // Gives the clients file a path that exists for the whole benchmark.
    QTemporaryDir dir;
    ManualClock clock;
    ClientsFile clientsFile(clients, dir.filePath(u"clients.dbt"_s), clock, reports);
    ClientTables tables(clients, devices, problems, messages, saver, clientsFile);
    // Every pass rebuilds from the same filled client table, with the Device table still holding
    // the previous pass's rows.
    for (auto _ : state) {
        tables.AddToDevices();
        benchmark::DoNotOptimize(devices.rows());
    }
}

} // namespace

// The argument is the number of clients.
BENCHMARK(BM_BaselineCopyRows)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddToDevices)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
