#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

class MonotonicClock;

// Cuts modem packets (0x02, content, 0x03) out of the received byte stream and hands each
// content to the sink, in arrival order. Bytes outside a packet are dropped; 0x02 inside a packet
// is data. A packet not ended within two minutes of its start byte, or grown past 2 MiB, is
// abandoned so a broken controller can neither stall reception nor exhaust memory.
class PacketDetector final
{
public:
    // The content lies in the fed bytes or in the detector's own buffer: copy it to keep it
    // past the call.
    using Sink = std::function<void(QByteArrayView content)>;
    enum class Abandon { TimedOut, TooLong };
    using AbandonSink = std::function<void(Abandon why, qsizetype collected)>;

    // 2184 ticks of 1/18.2 s.
    static constexpr qint64 kTimeoutMs = 2184 * 10000 / 182;
    static constexpr qsizetype kMaxContent = 2 * 1024 * 1024;

    PacketDetector(const MonotonicClock &clock, Sink sink, AbandonSink abandoned = {});

    void feed(QByteArrayView bytes);
    // Drops a partly collected packet (the port closed).
    void reset();

private:
    void abandon(Abandon why);

    const MonotonicClock &m_clock;
    Sink m_sink;
    AbandonSink m_abandoned;
    QByteArray m_content;
    qint64 m_startedAt = 0;
    bool m_collecting = false;
    // Bumped by reset(), so a sink that closes the port stops the rest of the chunk.
    quint64 m_generation = 0;
};
