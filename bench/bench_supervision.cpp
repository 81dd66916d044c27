// Throughput of the supervision core at its sizes of interest: the Event log at its 30000-row
// cap, the two problem lists over 10000 devices, and a full log through its file. Each family
// has a baseline of the bare table or file work it cannot avoid; compare the two.
#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "i18n/MessageCatalogue.h"
#include "storage/GridTableFile.h"
#include "supervision/BattProblems.h"
#include "supervision/CommProblems.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "support/ManualClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600;
constexpr int kDevices = 10000;

struct Supervision
{
    QTemporaryDir dir;
    ManualClock clock{kNow};
    MessageCatalogue messages;
    OperatorChannel reports;
    DeviceTables tables{clock, dir.path(), dir.path(), reports};
    EventLog log{clock, dir.path(), reports};
    CommProblems problems{tables, messages};
    BattProblems battery{tables, messages};

    // Every problemEvery-th device has a failed test and a low battery.
    void fillDevices(int problemEvery)
    {
        Table &devices = tables.devices();
        devices.setRows(kDevices + 1);
        for (int row = 1; row <= kDevices; ++row) {
            devices.setInt(DeviceTables::kDeviceNumber, row, row);
            devices.setCell(DeviceTables::kDeviceName, row, u"Клиент %1"_s.arg(row));
            devices.setCell(DeviceTables::kDevicePhone, row,
                            u"0888%1"_s.arg(row, 6, 10, QLatin1Char('0')));
            if (row % problemEvery == 0) {
                devices.setInt(DeviceTables::kDeviceStatus, row, qint32(kNow - row));
                devices.setInt(DeviceTables::kDeviceBattery, row, qint32(kNow - row));
            }
        }
    }
};

// Appends entries to a log that sits at its cap, so every 5000th entry trims the oldest 5000.
void BM_AddToLogAtCap(benchmark::State &state)
{
    Supervision s;
    for (int i = 0; i < EventLog::kMaxRows - 1; ++i)
        s.log.AddToLog(u"025", u"Клиент"_s);
    for (auto _ : state)
        s.log.AddToLog(u"025", u"Клиент"_s);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddToLogAtCap);

// Baseline: the bare row append (grow by one, three cells) on a table of the same size.
void BM_BaselineTableAppend(benchmark::State &state)
{
    Table table(3);
    table.setRows(EventLog::kMaxRows - 5000);
    const QString date = u"12.03.2024 10:00"_s;
    const QString dev = u"Клиент"_s;
    const QString text = u"Неизправно устройство"_s;
    for (auto _ : state) {
        if (table.rows() >= EventLog::kMaxRows)
            table.RemoveRows(1, EventLog::kTrimRows);
        const int row = table.rows();
        table.setRows(row + 1);
        table.setCell(2, row, text);
        table.setCell(0, row, date);
        table.setCell(1, row, dev);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineTableAppend);

// Arg: one device in N has a problem (1: every device).
void BM_CheckBattProblems(benchmark::State &state)
{
    Supervision s;
    s.fillDevices(int(state.range(0)));
    for (auto _ : state)
        s.battery.CheckBattProblems();
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_CheckBattProblems)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_AddDeviceToProblems(benchmark::State &state)
{
    Supervision s;
    s.fillDevices(int(state.range(0)));
    for (auto _ : state) {
        s.problems.AddDeviceToProblems();
        s.problems.CheckProblems();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_AddDeviceToProblems)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: reading the two number columns of every device, with nothing built from them.
void BM_BaselineDeviceScan(benchmark::State &state)
{
    Supervision s;
    s.fillDevices(1);
    const Table &devices = s.tables.devices();
    for (auto _ : state) {
        qint64 sum = 0;
        for (int row = 1; row < devices.rows(); ++row)
            sum += devices.intAt(DeviceTables::kDeviceStatus, row) +
                   devices.intAt(DeviceTables::kDeviceBattery, row);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_BaselineDeviceScan)->Unit(benchmark::kMillisecond);

// A full log (29999 entries) saved to and loaded from "Log.dbt".
void BM_SaveLoadFullLog(benchmark::State &state)
{
    Supervision s;
    for (int i = 0; i < EventLog::kMaxRows - 1; ++i)
        s.log.AddToLog(i % 2 ? u"024" : u"025", u"Клиент %1"_s.arg(i));
    OperatorChannel reports;
    EventLog loaded(s.clock, s.dir.path(), reports);
    for (auto _ : state) {
        s.log.SaveLog();
        loaded.LoadLog();
    }
    state.SetBytesProcessed(state.iterations() * QFile(s.log.filePath()).size());
}
BENCHMARK(BM_SaveLoadFullLog)->Unit(benchmark::kMillisecond);

// Baseline: writing and reading back the same number of bytes as one raw file.
void BM_BaselineRawFile(benchmark::State &state)
{
    Supervision s;
    for (int i = 0; i < EventLog::kMaxRows - 1; ++i)
        s.log.AddToLog(i % 2 ? u"024" : u"025", u"Клиент %1"_s.arg(i));
    const QByteArray bytes = GridTableFile::toBytes(s.log.table());
    const QString path = s.dir.filePath(u"raw.bin"_s);
    for (auto _ : state) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write");
            break;
        }
        out.close();
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read");
            break;
        }
        benchmark::DoNotOptimize(in.readAll());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_BaselineRawFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
