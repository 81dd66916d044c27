// Receive path throughput: packet detector and dispatcher over a recorded stream of mixed
// packets, beside a bare memchr pass over the same bytes and the line's own 11520 bytes/s.
#include "support/QuietRoles.h"

#include "modem/ModemDispatcher.h"
#include "modem/ModemState.h"
#include "modem/PacketDetector.h"
#include "modem/SteadyClock.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr double kLineBytesPerSecond = 11520;

// What a busy controller sends: mostly status reports and SMS, some trace lines and answers,
// with a little line noise; about 1 MiB, delivered in reads of up to 4096 bytes.
QByteArray recordedStream()
{
    const QByteArray packets[] = {
        "\x02"
        "A65A1B2C3001701\x03",
        "\x02X0888123456#020\x03",
        "\x02X+359888654321#\xD2\xE5\xF1\xF2 021\x03",
        "\x02"
        "C65A1B2C3 GSM registered, cell 4711, level -71 dBm\x03",
        "\x02"
        "EF1\x03",
        "\x02"
        "EF0\x03",
        "\x02VSIM800 R14.18\x03",
        "\x02MCTRL 2.4\x03",
        "\r\n",
    };
    QByteArray stream;
    for (int i = 0; stream.size() < 1024 * 1024; ++i)
        stream += packets[(i * 7) % std::size(packets)];
    return stream;
}

const QByteArray &stream()
{
    static const QByteArray bytes = recordedStream();
    return bytes;
}

void setCounters(benchmark::State &state)
{
    const auto bytes = static_cast<double>(state.iterations()) * stream().size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Seconds of line traffic handled per second.
    state.counters["line_s"] =
        benchmark::Counter(bytes / kLineBytesPerSecond, benchmark::Counter::kIsRate);
}

void BM_MemchrBaseline(benchmark::State &state)
{
    const QByteArray &bytes = stream();
    for (auto _ : state) {
        size_t starts = 0;
        const char *pos = bytes.constData();
        const char *const end = pos + bytes.size();
        while ((pos = static_cast<const char *>(std::memchr(pos, 0x02, end - pos)))) {
            ++starts;
            ++pos;
        }
        benchmark::DoNotOptimize(starts);
    }
    setCounters(state);
}
BENCHMARK(BM_MemchrBaseline);

void BM_DetectorOnly(benchmark::State &state)
{
    const QByteArray &bytes = stream();
    SteadyClock clock;
    size_t packets = 0;
    PacketDetector detector(clock, [&](QByteArrayView) { ++packets; });
    for (auto _ : state) {
        for (qsizetype at = 0; at < bytes.size(); at += 4096)
            detector.feed(
                QByteArrayView(bytes).sliced(at, qMin<qsizetype>(4096, bytes.size() - at)));
    }
    benchmark::DoNotOptimize(packets);
    setCounters(state);
}
BENCHMARK(BM_DetectorOnly);

void BM_DetectorAndDispatcher(benchmark::State &state)
{
    const QByteArray &bytes = stream();
    SteadyClock clock;
    QuietRoles host;
    ModemState modem;
    ModemDispatcher dispatcher(modem, host.roles(), host, host);
    PacketDetector detector(
        clock, [&](QByteArrayView content) { dispatcher.GSMDataPacketStringPacket(content); });
    for (auto _ : state) {
        for (qsizetype at = 0; at < bytes.size(); at += 4096)
            detector.feed(
                QByteArrayView(bytes).sliced(at, qMin<qsizetype>(4096, bytes.size() - at)));
    }
    benchmark::DoNotOptimize(host.seen);
    setCounters(state);
}
BENCHMARK(BM_DetectorAndDispatcher);

} // namespace

BENCHMARK_MAIN();
