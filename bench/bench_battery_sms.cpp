// What a battery SMS costs the window thread at 2000, 10000 and 50000 devices: the SMS path as
// it is (the Device table, the battery list by one row, a journaled mark; the file follows from
// a snapshot every flush) beside the path of a full list rebuild and a whole "Devices.bin"
// rewrite per SMS, measured in the same run. Counters: bytes_per_sms is what one SMS writes
// (journal records, or the whole file for the rewrite path); flush_ms is the window thread's
// share of one flush (the snapshot the worker writes out), toBytes_ms what writing the table out
// costs the worker. The isolated case is one SMS with nothing else for longer than the flush
// delay, so each is flushed alone: bytes_per_sms there is everything the process hands to the
// system for it (/proc/self/io), with the flush as it is beside a whole rewrite per flush.
#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "i18n/MessageCatalogue.h"
#include "storage/GridTableFile.h"
#include "supervision/BattProblems.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "supervision/Registrar.h"
#include "supervision/SmsEvents.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600;

struct NoRegistration final : Registrar
{
    bool AddRegister(const QString &, QString &) override { return false; }
};

// A site of count devices with "Devices.bin" written and loaded, as after start-up.
struct Site
{
    explicit Site(int count)
    {
        Table &table = devices.devices();
        table.setRows(count + 1);
        for (int row = 1; row <= count; ++row) {
            table.setInt(DeviceTables::kDeviceNumber, row, row);
            table.setCell(DeviceTables::kDeviceName, row, u"Клиент %1"_s.arg(row));
            table.setCell(DeviceTables::kDevicePhone, row, phone(row));
            table.setInt(DeviceTables::kDeviceStatus, row, qint32(kNow - row));
        }
        devices.SaveStatusTable();
        devices.waitForSaves();
        devices.loadDevices();
        log.LoadLog();
        battery.CheckBattProblems();
    }

    static QString phone(int row) { return u"0888%1"_s.arg(row, 6, 10, QLatin1Char('0')); }
    // The sender of the i-th SMS of a stream, in international form, and its text: each device
    // in turn reports low battery, then restored on the next pass.
    QString sender(qint64 i) const { return u"+359"_s + phone(int(i % count()) + 1).mid(1); }
    QString text(qint64 i) const { return (i / count()) % 2 ? u"021"_s : u"020"_s; }
    int count() const { return devices.devices().rows() - 1; }

    QTemporaryDir dir;
    ManualClock clock{kNow};
    MessageCatalogue messages;
    OperatorChannel reports;
    DeviceTables devices{clock, dir.path(), dir.path(), reports};
    EventLog log{clock, dir.path(), reports};
    BattProblems battery{devices, messages};
    NoRegistration registrar;
    SmsEvents sms{clock, devices, log, battery, registrar};
};

void BM_BatterySms(benchmark::State &state)
{
    Site site(int(state.range(0)));
    qint64 i = 0;
    for (auto _ : state) {
        site.sms.parseSMS(site.sender(i), site.text(i));
        ++i;
    }
    site.devices.waitForSaves();
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_sms"] =
        double(QFileInfo(site.devices.devicesJournalPath()).size() - 36) / double(i);
    QElapsedTimer timer;
    timer.start();
    site.devices.SaveStatusTable();
    state.counters["flush_ms"] = double(timer.nsecsElapsed()) / 1e6;
    site.devices.waitForSaves();
    timer.restart();
    benchmark::DoNotOptimize(GridTableFile::toBytes(site.devices.devices()));
    state.counters["toBytes_ms"] = double(timer.nsecsElapsed()) / 1e6;
}
BENCHMARK(BM_BatterySms)->Arg(2000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The path before: the mark, a rebuild of the whole battery list and a synced rewrite of the
// whole file, for every SMS.
void BM_BatterySmsWholeRewrite(benchmark::State &state)
{
    Site site(int(state.range(0)));
    const QString path = site.devices.devicesPath();
    qint64 i = 0;
    for (auto _ : state) {
        int row = 0;
        if (site.devices.FindPhone(SmsEvents::nationalPhone(site.sender(i)), row)) {
            site.log.AddToLog(site.text(i), site.devices.eventDevice(row));
            site.devices.devices().setCell(DeviceTables::kDeviceBattery, row,
                                           site.text(i) == u"020" ? QString::number(kNow)
                                                                  : QString());
            site.battery.CheckBattProblems();
            GridTableFile::save(site.devices.devices(), path);
        }
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_sms"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_BatterySmsWholeRewrite)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

// Bytes this process has handed to write calls so far.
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

// Isolated battery SMS at 10,000 devices, each followed by its flush. Arg 1: the flush as it
// is (the journal synced, the file rewritten when the journal passes its bound); arg 0: the
// flush before it, a whole rewrite of the file.
void BM_IsolatedBatterySms(benchmark::State &state)
{
    Site site(int(state.range(0)));
    const bool journalOnly = state.range(1) != 0;
    const qint64 before = bytesWritten();
    qint64 i = 0;
    for (auto _ : state) {
        site.sms.parseSMS(site.sender(i), site.text(i));
        if (journalOnly)
            site.devices.flush();
        else
            site.devices.SaveStatusTable();
        site.devices.waitForSaves();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_sms"] = double(bytesWritten() - before) / double(i);
}
// Enough SMS for the journal to pass its bound and the file to be rewritten several times.
BENCHMARK(BM_IsolatedBatterySms)
    ->Args({10000, 1})
    ->Iterations(30000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsolatedBatterySms)->Args({10000, 0})->Iterations(300)->Unit(benchmark::kMicrosecond);

// 200 SMS in one read, handled back to back: the longest the window waits for a burst.
void BM_Burst200(benchmark::State &state)
{
    Site site(int(state.range(0)));
    qint64 i = 0;
    for (auto _ : state) {
        for (int n = 0; n < 200; ++n, ++i)
            site.sms.parseSMS(site.sender(i), site.text(i));
    }
    site.devices.waitForSaves();
}
BENCHMARK(BM_Burst200)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

// An application object, so that what the file workers hand back to this thread is run when
// they are waited for, as in the console.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
