// What publishing to a broker costs the console, against a real Mosquitto on the loopback and a
// site of 10000 devices, each figure beside the same work without a broker in the same run.
// BM_SmsStream: the simulator's stream of 200 SMS a second for 5 s ("020"/"021" from the
// devices in turn) through the SMS path; arg 0 without a publisher, 1 with one connected.
// Counters: window_us_per_sms is the window thread's CPU time per SMS (the stream's pacing,
// the SMS path, and with the publisher its payloads, its tick and the acknowledgements);
// events_per_s is what the broker acknowledged per second from the first SMS to the last
// acknowledgement; waiting_max the most events sent and not yet acknowledged at a tick.
// BM_Drain: 5000 entries recorded at once, published until the broker acknowledged them all:
// the most events a second the console publishes.
// BM_DeviceTopics: the heap the publisher holds for the site's 10000 device topics, once they
// are all published, beside the heap of the Device table itself.
#include "common/OperatorChannel.h"
#include "i18n/MessageCatalogue.h"
#include "mqtt/SitePublisher.h"
#include "supervision/BattProblems.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "supervision/Registrar.h"
#include "supervision/SmsEvents.h"
#include "support/ManualClock.h"
#include "support/MosquittoBroker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600;
constexpr int kDevices = 10000;

MosquittoBroker *g_broker = nullptr;

struct NoRegistration final : Registrar
{
    bool AddRegister(const QString &, QString &) override { return false; }
};

double threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Every arena's chunks in use, and the large blocks malloc maps by themselves.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

QString phone(int row)
{
    return u"0888%1"_s.arg(row, 6, 10, QLatin1Char('0'));
}

// A site of kDevices devices, loaded as after start-up.
struct Site
{
    Site()
    {
        Table &table = devices.devices();
        table.setRows(kDevices + 1);
        for (int row = 1; row <= kDevices; ++row) {
            table.setInt(DeviceTables::kDeviceNumber, row, row);
            table.setCell(DeviceTables::kDeviceName, row, u"Клиент %1"_s.arg(row));
            table.setCell(DeviceTables::kDevicePhone, row, phone(row));
        }
        devices.SaveStatusTable();
        devices.waitForSaves();
        devices.loadDevices();
        log.LoadLog();
        battery.CheckBattProblems();
    }

    // The i-th SMS of the stream: each device in turn reports low battery, then restored.
    void sms(qint64 i)
    {
        sms_.parseSMS(u"+359"_s + phone(int(i % kDevices) + 1).mid(1),
                      (i / kDevices) % 2 ? u"021"_s : u"020"_s);
    }

    // Connected to the broker; false when it did not connect.
    bool publish()
    {
        MqttSettings settings;
        settings.enabled = true;
        settings.host = u"127.0.0.1"_s;
        settings.port = g_broker->plainPort;
        settings.site = u"bench"_s;
        publisher = std::make_unique<SitePublisher>(
            settings, QString(), [] { return QString(); }, log, devices, messages, channel);
        QEventLoop loop;
        bool connected = false;
        QObject::connect(publisher.get(), &SitePublisher::connectedChanged, &loop, [&](bool on) {
            connected = on;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        publisher->start();
        loop.exec();
        return connected;
    }

    // Runs the event loop until the broker has acknowledged every event sent.
    void waitForAcknowledgements(int &waitingMax)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            waitingMax = std::max(waitingMax, int(publisher->waitingEvents()));
            if (publisher->waitingEvents() == 0)
                loop.quit();
        });
        poll.start(1);
        loop.exec();
    }

    QTemporaryDir dir;
    ManualClock clock{kNow};
    MessageCatalogue messages;
    OperatorChannel channel;
    DeviceTables devices{clock, dir.path(), dir.path(), channel};
    EventLog log{clock, dir.path(), channel};
    BattProblems battery{devices, messages};
    NoRegistration registrar;
    SmsEvents sms_{clock, devices, log, battery, registrar};
    std::unique_ptr<SitePublisher> publisher;
};

void BM_SmsStream(benchmark::State &state)
{
    constexpr int kPerSecond = 200;
    constexpr int kSms = kPerSecond * 5;
    const bool published = state.range(0) != 0;
    double cpuUs = 0;
    double eventsPerS = 0;
    int waitingMax = 0;
    for (auto _ : state) {
        Site site;
        if (published && !site.publish()) {
            state.SkipWithError("the broker did not accept the connection");
            return;
        }
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = threadCpuUs();
        QEventLoop loop;
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        qint64 sent = 0;
        QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
            // Catches up when the loop was late, as the controller's line would have queued.
            const qint64 due = std::min<qint64>(kSms, wall.elapsed() * kPerSecond / 1000 + 1);
            for (; sent < due; ++sent)
                site.sms(sent);
            if (site.publisher)
                waitingMax = std::max(waitingMax, int(site.publisher->waitingEvents()));
            if (sent == kSms)
                loop.quit();
        });
        pace.start(1000 / kPerSecond);
        loop.exec();
        if (site.publisher)
            site.waitForAcknowledgements(waitingMax);
        cpuUs = threadCpuUs() - cpuStart;
        eventsPerS = kSms * 1000.0 / double(wall.elapsed());
        if (site.publisher)
            site.publisher->stop();
        site.devices.waitForSaves();
    }
    state.counters["window_us_per_sms"] = cpuUs / kSms;
    if (published) {
        state.counters["events_per_s"] = eventsPerS;
        state.counters["waiting_max"] = waitingMax;
    }
}
BENCHMARK(BM_SmsStream)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Drain(benchmark::State &state)
{
    constexpr int kEvents = 5000;
    Site site;
    if (!site.publish()) {
        state.SkipWithError("the broker did not accept the connection");
        return;
    }
    int waitingMax = 0;
    double eventsPerS = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < kEvents; ++i)
            site.log.AddToLog(u"020", u"Клиент %1"_s.arg(i % kDevices + 1));
        site.waitForAcknowledgements(waitingMax);
        eventsPerS = kEvents * 1000.0 / double(std::max<qint64>(1, wall.elapsed()));
    }
    state.counters["events_per_s"] = eventsPerS;
    site.publisher->stop();
}
BENCHMARK(BM_Drain)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeviceTopics(benchmark::State &state)
{
    for (auto _ : state) {
        const size_t before = heapInUse();
        Site site;
        const size_t tables = heapInUse();
        if (!site.publish()) {
            state.SkipWithError("the broker did not accept the connection");
            return;
        }
        // The device topics go out on connecting; a few ticks let them leave the queue.
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        const size_t published = heapInUse();
        state.counters["tables_kib"] = double(tables - before) / 1024;
        state.counters["publisher_kib"] = double(published - tables) / 1024;
        site.publisher->stop();
    }
}
BENCHMARK(BM_DeviceTopics)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MosquittoBroker broker;
    if (!broker.setUp()) {
        std::fprintf(stderr, "bench_mqtt: mosquitto did not start\n");
        return 1;
    }
    g_broker = &broker;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
