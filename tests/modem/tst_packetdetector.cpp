/*
 * Checks how PacketDetector cuts a byte stream into packets framed by a start byte 0x02 and an end
 * byte 0x03. Each test feeds chunks into a detector and compares what its sink collected in
 * m_packets. FakeMonotonicClock is advanced by hand, which drives the abandonment of a packet left
 * unfinished too long. Other tests cover the length limit and a reset, including a reset called
 * from inside the sink.
 */
#include "modem/PacketDetector.h"
#include "support/FakeMonotonicClock.h"

#include <QTest>

using Chunks = QList<QByteArray>;

class TestPacketDetector : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void abandonment_data();
    void abandonment();
    void oversizedPacketIsDropped();
    void resetDropsPartialPacket();
    void sinkThatResetsStopsTheChunk();

private:
    FakeMonotonicClock m_clock;
    QList<QByteArray> m_packets;
    // Clears the collected packets first, so each test starts empty, then returns a detector whose
    // sink copies every delivered view into m_packets before the view goes out of scope.
    PacketDetector detector()
    {
        m_packets.clear();
        return PacketDetector(m_clock, [this](QByteArrayView p) { m_packets << p.toByteArray(); });
    }
};

void TestPacketDetector::framing_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Chunks>("packets");
    // Bytes before the first start byte are dropped, and so is an end byte that arrives while no
    // packet is open.
    QTest::newRow("noise and stray end before start")
        << Chunks{"ab\x03z\x02V1.0\x03"} << Chunks{"V1.0"};
    // Once a packet is open, only the end byte closes it, so a second 0x02 becomes part of the
    // content.
    QTest::newRow("start byte inside is data") << Chunks{"\x02"
                                                         "A\x02"
                                                         "B\x03"}
                                               << Chunks{"A\x02"
                                                         "B"};
    QTest::newRow("two in one read") << Chunks{"\x02V1\x03\x02M2\x03"} << Chunks{"V1", "M2"};
    // A packet stays open across reads; the content of all three chunks is joined into one packet.
    QTest::newRow("end byte in a later read")
        << Chunks{"\x02X0123", "456789#0", "20\x03"} << Chunks{"X0123456789#020"};
    QTest::newRow("byte by byte") << Chunks{"\x02", "E", "F", "1", "\x03"} << Chunks{"EF1"};
    // A start byte followed at once by an end byte still delivers one packet with no content.
    QTest::newRow("empty packet") << Chunks{"\x02\x03"} << Chunks{""};
    QTest::newRow("noise between packets")
        << Chunks{"\x02S\x03garbage\x03\x03\x02V\x03"} << Chunks{"S", "V"};
    // The open "M" is never delivered, because no end byte follows it.
    QTest::newRow("unfinished packet stays pending") << Chunks{"\x02V1\x03\x02M"} << Chunks{"V1"};
    // Bytes above 0x7F pass through unchanged; only 0x02 and 0x03 have a meaning.
    QTest::newRow("high bytes kept") << Chunks{"\x02X1#\xD2\xE5\x03"} << Chunks{"X1#\xD2\xE5"};
}

void TestPacketDetector::framing()
{
    QFETCH(Chunks, chunks);
    QFETCH(Chunks, packets);
    auto d = detector();
    for (const QByteArray &chunk : chunks)
        d.feed(chunk);
    QCOMPARE(m_packets, packets);
}

// The boundary is 120000 ms of clock silence: 119999 still completes "V1" + "2" as "V12", while
// 120000 or more abandons the open packet.
void TestPacketDetector::abandonment_data()
{
    QTest::addColumn<qint64>("silence");
    QTest::addColumn<Chunks>("packets");
    QTest::newRow("just inside two minutes") << qint64(119999) << Chunks{"V12", "M"};
    QTest::newRow("two minutes") << qint64(120000) << Chunks{"M"};
    QTest::newRow("an hour") << qint64(3600000) << Chunks{"M"};
}

void TestPacketDetector::abandonment()
{
    QFETCH(qint64, silence);
    QFETCH(Chunks, packets);
    auto d = detector();
    d.feed("\x02V1");
    // Advancing the fake clock between feeds is what makes the detector see silence; no real time
    // passes.
    m_clock.now += silence;
    // The late end byte must neither deliver the old bytes nor swallow the next packet.
    d.feed("2\x03\x02M\x03");
    QCOMPARE(m_packets, packets);
}

// Builds its own detector so that a third callback can count abandonments whose reason is TooLong.
void TestPacketDetector::oversizedPacketIsDropped()
{
    m_packets.clear();
    int tooLong = 0;
    PacketDetector d(
        m_clock, [this](QByteArrayView p) { m_packets << p.toByteArray(); },
        [&](PacketDetector::Abandon why, qsizetype) {
            tooLong += why == PacketDetector::Abandon::TooLong;
        });
    const QByteArray block(64 * 1024, 'x');
    d.feed("\x02");
    // Sends 64 KiB blocks until more than kMaxContent bytes have followed the start byte, so the
    // open packet goes over the limit exactly once.
    for (qsizetype sent = 0; sent <= PacketDetector::kMaxContent; sent += block.size())
        d.feed(block);
    // The tail and its end byte are dropped together with the oversized content, and the start
    // byte after them opens a fresh packet.
    d.feed("tail\x03\x02V2\x03");
    // Going on past the limit with more blocks does not report TooLong again; there is a single
    // report per packet.
    QCOMPARE(tooLong, 1);
    QCOMPARE(m_packets, Chunks{"V2"});

    // A packet of exactly the limit still arrives whole.
    d.feed("\x02" + QByteArray(PacketDetector::kMaxContent, 'y') + "\x03");
    QCOMPARE(m_packets.size(), 2);
    QCOMPARE(m_packets.last().size(), PacketDetector::kMaxContent);
}

void TestPacketDetector::resetDropsPartialPacket()
{
    auto d = detector();
    d.feed("\x02V1");
    // reset() drops the open "V1", so the later "2" and end byte fall outside any packet.
    d.reset();
    d.feed("2\x03\x02M\x03");
    QCOMPARE(m_packets, Chunks{"M"});
}

// The sink resets the detector that is calling it, and the rest of the same chunk is then ignored,
// so "M" never arrives.
void TestPacketDetector::sinkThatResetsStopsTheChunk()
{
    m_packets.clear();
    PacketDetector *self = nullptr;
    PacketDetector d(m_clock, [&](QByteArrayView p) {
        m_packets << p.toByteArray();
        self->reset();
    });
    // Set before the first feed, since the sink dereferences self on every delivered packet.
    self = &d;
    d.feed("\x02V1\x03\x02M\x03");
    QCOMPARE(m_packets, Chunks{"V1"});
}

QTEST_GUILESS_MAIN(TestPacketDetector)
#include "tst_packetdetector.moc"
