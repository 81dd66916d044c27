// What an e-mail alert costs. BM_AlertWindowThread: the window thread's time to hand one "020"
// on (a snapshot posted to the outbox's worker), beside the baseline of the Event log entry the
// same SMS already costs that thread. BM_AlertOutboxWrite: the outbox worker's time and bytes
// on disk per alert, alone and in a burst of 50 that shares one message. BM_AlertToServer: from
// the hand-over to a real server's acceptance (aiosmtpd on the loopback), the batch window set
// to 0; with the window of a running console add its 60 s.
#include "alerts/AlertCenter.h"
#include "common/OperatorChannel.h"
#include "i18n/MessageCatalogue.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "supervision/RecordedEvent.h"
#include "support/ManualClock.h"
#include "support/SmtpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600;

struct Site
{
    QTemporaryDir dir;
    ManualClock clock{kNow};
    MessageCatalogue messages;
    OperatorChannel channel;
    DeviceTables tables{clock, dir.path(), dir.path(), channel};
    AlertCenter center;

    explicit Site(AlertCenter::Timing timing = {})
        : center(QDir(dir.path()).filePath(u"outbox"_s), messages, clock, tables, channel, timing)
    {
        tables.devices().setRows(2);
        tables.devices().setCell(DeviceTables::kDeviceName, 1, u"Коридор 1"_s);
        tables.devices().setCell(DeviceTables::kDevicePhone, 1, u"0888000001"_s);
    }
};

AlertSettings settingsFor(int port)
{
    AlertSettings s;
    s.enabled = true;
    s.host = u"127.0.0.1"_s;
    s.port = port;
    s.security = AlertSettings::Security::None;
    s.from = u"varnel@example.org"_s;
    s.to = u"maint@example.org"_s;
    return s;
}

void BM_EventLogEntryBaseline(benchmark::State &state)
{
    QTemporaryDir dir;
    ManualClock clock(kNow);
    OperatorChannel channel;
    EventLog log(clock, dir.path(), channel);
    for (auto _ : state)
        log.AddToLog(u"020", u"Коридор 1"_s);
}
BENCHMARK(BM_EventLogEntryBaseline)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_AlertWindowThread(benchmark::State &state)
{
    // No server: the alerts stay queued, and a long pause keeps the worker from retrying.
    AlertCenter::Timing timing;
    timing.delivery.firstRetryMs = 3600 * 1000;
    Site site(timing);
    site.center.apply(settingsFor(9), QString(), u"Site"_s);
    const RecordedEvent event{kNow, u"020"_s, u"Коридор 1"_s, u"Ниско"_s, u"0888000001"_s, 1, 1};
    for (auto _ : state)
        site.center.onEventRecorded(event);
}
BENCHMARK(BM_AlertWindowThread)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_AlertOutboxWrite(benchmark::State &state)
{
    const int burst = int(state.range(0));
    QTemporaryDir dir;
    AlertOutbox outbox(QDir(dir.path()).filePath(u"outbox"_s));
    qint64 now = 1'700'000'000'000;
    int alerts = 0;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) {
            outbox.add(AlertKind::LowBattery,
                       {{u"Коридор %1"_s.arg(i), u"0888000001"_s, {}, kNow, 0}}, {}, now);
            ++alerts;
        }
        now += AlertOutbox::kBatchWindowMs; // the next burst opens a message of its own
    }
    state.counters["alerts"] = alerts;
    state.counters["outbox_bytes_per_alert"] = double(outbox.bytes()) / alerts;
}
BENCHMARK(BM_AlertOutboxWrite)
    ->Arg(1)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

void BM_AlertToServer(benchmark::State &state)
{
    SmtpServer server({});
    if (!server.start()) {
        state.SkipWithError(server.error().toUtf8().constData());
        return;
    }
    AlertCenter::Timing timing;
    timing.batchWindowMs = 0;
    Site site(timing);
    site.center.apply(settingsFor(server.port()), QString(), u"Site"_s);
    site.center.start();
    const RecordedEvent event{kNow, u"020"_s, u"Коридор 1"_s, u"Ниско"_s, u"0888000001"_s, 1, 1};
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&site.center, &AlertCenter::delivered, &loop, &QEventLoop::quit);
        site.center.onEventRecorded(event);
        loop.exec();
    }
}
BENCHMARK(BM_AlertToServer)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
