/*
 * Checks EventCursor and EventOutbox, which track where publishing of the Event log resumes and
 * which entries are on their way to the broker. EventCursor::firstUnsent finds the row after the
 * acknowledged entry, allowing for the log having been trimmed in steps of kTrim rows. Cursors are
 * saved to and read from a small JSON file. EventOutbox holds queued entries up to a capacity,
 * sends at most a window of them at a time, and only moves its acknowledged position over an
 * unbroken run of acknowledged entries from the oldest.
 */
#include "common/Table.h"
#include "mqtt/EventCursor.h"
#include "mqtt/EventOutbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The number of rows by which the log is taken to shrink at each trim.
constexpr int kTrim = 5;

// Fills log with count entries "e1".."e<count>" after its header.
void fill(Table &log, int count)
{
    // Row 0 is the header, so count entries need count + 1 rows; only columns 0 and 2 are filled.
    log.setRows(count + 1);
    for (int i = 1; i <= count; ++i) {
        log.setCell(0, i, u"12.03.2024 10:00"_s);
        log.setCell(2, i, u"e"_s + QString::number(i));
    }
}

// A cursor at row holding the cells of entry "e<entry>", matching what fill() writes; the middle
// cell is empty, as in fill().
EventCursor::Position at(int row, int entry)
{
    return {row, {u"12.03.2024 10:00"_s, QString(), u"e"_s + QString::number(entry)}};
}

SitePayloads::Event entry(int n)
{
    return {u"12.03.2024 10:00"_s, u"104"_s, u"e"_s + QString::number(n), {}, {}};
}

} // namespace

// Where publishing resumes in the Event log, and the entries on their way to the broker.
class TestEventCursor : public QObject
{
    Q_OBJECT

private slots:
    void firstUnsent_data();
    void firstUnsent();
    void fileRoundTripAndGarbage();
    void outboxWindowAndOrder();
    void outboxResendsAfterLoss();
    void outboxKeepsTheNewest();
};

void TestEventCursor::firstUnsent_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("hasCursor");
    QTest::addColumn<int>("cursorRow");
    QTest::addColumn<int>("cursorEntry");
    QTest::addColumn<int>("first");
    // With no cursor, nothing is unsent and the first unsent row is one past the last entry: 8
    // entries give 9.
    QTest::newRow("no cursor: from the end") << 8 << false << 0 << 0 << 9;
    QTest::newRow("at its row") << 8 << true << 6 << 6 << 7;
    QTest::newRow("the last entry") << 8 << true << 8 << 8 << 9;
    // The log lost its 5 oldest: entry 12, acknowledged at row 12, is now at row 7.
    QTest::newRow("after one trim") << 8 << true << 12 << 12 << 8;
    // ... and 5 more since; the cursor was written before both.
    QTest::newRow("after two trims") << 8 << true << 17 << 12 << 8;
    // The log has e6 to e13, none matching e99, so the whole log counts as unsent from row 1.
    QTest::newRow("its entry trimmed away: all") << 8 << true << 3 << 99 << 1;
    QTest::newRow("another log: all") << 8 << true << 4 << 44 << 1;
    // Row 4 lies beyond the 3 entries, so the cursor cannot match and everything is unsent.
    QTest::newRow("row past a shorter log: all") << 3 << true << 4 << 4 << 1;
}

void TestEventCursor::firstUnsent()
{
    QFETCH(int, entries);
    QFETCH(bool, hasCursor);
    QFETCH(int, cursorRow);
    QFETCH(int, cursorEntry);
    QFETCH(int, first);
    Table log(3);
    fill(log, entries);
    // Entries named as after the trims: row r holds entry r + 5 for the trimmed rows.
    if (QByteArray(QTest::currentDataTag()).contains("trim")) {
        for (int row = 1; row <= entries; ++row)
            log.setCell(2, row, u"e"_s + QString::number(row + kTrim));
    }
    const std::optional<EventCursor::Position> cursor =
        hasCursor ? std::optional(at(cursorRow, cursorEntry)) : std::nullopt;
    // Tries the cursor row and then rows kTrim lower each time: row 17 with e12 fails, row 12
    // holds e17, row 7 holds e12, so sending resumes at row 8.
    QCOMPARE(EventCursor::firstUnsent(log, cursor, kTrim), first);
}

void TestEventCursor::fileRoundTripAndGarbage()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(u"Log.mqtt"_s);
    QVERIFY(!EventCursor::read(name));
    // Quotes, a new line and Cyrillic in a cell must survive the round trip.
    const EventCursor::Position p{17, {u"12.03.2024 10:00"_s, u"Иван \"X\"\nY"_s, u"e"_s}};
    QVERIFY(EventCursor::write(name, p));
    QCOMPARE(EventCursor::read(name), std::optional(p));

    // Rejected in turn: empty, broken JSON, a non-object, a row of 0 (the header), and fewer than
    // three cells.
    const QByteArray garbage[] = {"", "{", "[1,2]", R"({"row":0,"cells":["a","b","c"]})",
                                  R"({"row":3,"cells":["a","b"]})"};
    for (const QByteArray &bytes : garbage) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY2(!EventCursor::read(name), bytes.constData());
    }
    QFile big(name);
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Oversize files are refused by size alone, even though whitespace is harmless content.
    big.write(QByteArray(EventCursor::kMaxFileBytes + 1, ' '));
    big.close();
    QVERIFY(!EventCursor::read(name));
}

void TestEventCursor::outboxWindowAndOrder()
{
    // Capacity 100 and a window of 2: at most two entries are out unacknowledged at once.
    EventOutbox outbox(100, 2);
    for (int i = 1; i <= 5; ++i)
        outbox.append(i, entry(i));
    QList<EventOutbox::Entry> due = outbox.takeDue();
    QCOMPARE(due.size(), 2);
    QCOMPARE(due[0].event.text, u"e1"_s);
    QVERIFY(outbox.takeDue().isEmpty()); // the window is full

    // The second acknowledged before the first: the cursor waits for the first.
    QVERIFY(outbox.acknowledge(due[1].tag));
    QVERIFY(!outbox.acknowledged());
    QCOMPARE(outbox.takeDue().first().event.text, u"e3"_s);
    QVERIFY(outbox.acknowledge(due[0].tag));
    // Once e1 and e2 are both done, the position is e2 at row 2, the end of the unbroken run.
    QCOMPARE(outbox.acknowledged(), std::optional(at(2, 2)));
    QVERIFY(!outbox.acknowledge(due[0].tag)); // once only
    // e3, e4 and e5 remain, including e3 which is out and unacknowledged.
    QCOMPARE(outbox.size(), 3);
}

void TestEventCursor::outboxResendsAfterLoss()
{
    EventOutbox outbox(100, 10);
    for (int i = 1; i <= 3; ++i)
        outbox.append(i, entry(i));
    const QList<EventOutbox::Entry> first = outbox.takeDue();
    QVERIFY(outbox.acknowledge(first[1].tag));
    // Treats every unacknowledged entry that was sent as lost and makes it due again.
    outbox.resend();
    // Entry 2 was acknowledged: only 1 and 3 go again, in order.
    const QList<EventOutbox::Entry> again = outbox.takeDue();
    QCOMPARE(again.size(), 2);
    QCOMPARE(again[0].event.text, u"e1"_s);
    QCOMPARE(again[1].event.text, u"e3"_s);
    QVERIFY(outbox.acknowledge(again[0].tag));
    // e2 was already acknowledged, so acknowledging e1 moves the position straight to row 2.
    QCOMPARE(outbox.acknowledged(), std::optional(at(2, 2)));
}

void TestEventCursor::outboxKeepsTheNewest()
{
    // Capacity 3: appending five entries drops the two oldest, so e3 is the first due.
    EventOutbox outbox(3, 10);
    for (int i = 1; i <= 5; ++i)
        outbox.append(i, entry(i));
    QCOMPARE(outbox.size(), 3);
    QCOMPARE(outbox.takeDue().first().event.text, u"e3"_s);
}

QTEST_GUILESS_MAIN(TestEventCursor)
#include "tst_eventcursor.moc"
