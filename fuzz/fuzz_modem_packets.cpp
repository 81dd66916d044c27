// Arbitrary bytes from the line through the packet detector and the dispatcher, cut into reads
// at arbitrary places and with arbitrary pauses between them.
#include "support/QuietRoles.h"

#include "common/VarnelError.h"
#include "modem/ModemDispatcher.h"
#include "modem/ModemState.h"
#include "modem/MonotonicClock.h"
#include "modem/PacketDetector.h"

#include <cstddef>
#include <cstdint>

namespace {

class StepClock : public MonotonicClock
{
public:
    qint64 msecs() const override { return now; }
    qint64 now = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietRoles host;
    ModemState state;
    ModemDispatcher dispatcher(state, host.roles(), host, host);
    StepClock clock;
    PacketDetector detector(
        clock, [&](QByteArrayView content) { dispatcher.GSMDataPacketStringPacket(content); });
    // Each 0xFF byte ends a read and lets a minute pass: long silences abandon packets.
    const auto *bytes = reinterpret_cast<const char *>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0xFF) {
            detector.feed(QByteArrayView(bytes + start, static_cast<qsizetype>(i - start)));
            clock.now += 60000;
            start = i + 1;
        }
    }
    return 0;
}
