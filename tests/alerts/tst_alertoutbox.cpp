/*
 * Exercises AlertOutbox on its own, with no sending: how add files alerts into entries, when
 * claimNext hands one out, how a claim ends, what load recovers from the folder, and how limits on
 * count and bytes are kept by merging. Each test gets a fresh folder from init, and times are
 * passed in ms rather than read from a clock, so windows and due times are exact numbers. A
 * battery entry is due when its window closes while some kinds are due as soon as filed; claimNext
 * gives a due entry and holds it until remove or release.
 */
#include "alerts/AlertOutbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kT = 1'700'000'000'000; // ms since the epoch
// The batch window, one minute in ms.
constexpr qint64 kWindow = 60000;

AlertItem lamp(int n)
{
    // Distinct name, phone and fourth field for each n, so items for different n compare unequal.
    return {u"Lamp "_s + QString::number(n), u"08880000"_s + QString::number(n), {}, 1000 + n, 0};
}

int itemsOf(const QList<AlertEntry> &entries)
{
    // Listed items plus those only counted in more: every device an entry stands for.
    int n = 0;
    for (const AlertEntry &e : entries)
        n += int(e.items.size()) + e.more;
    return n;
}

} // namespace

class TestAlertOutbox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void burstsOfAKindShareAMessage();
    void dueOnlyOnceItsWindowCloses();
    void claimedUntilRemovedOrReleased();
    void keptAcrossRuns();
    void damagedFilesAreKeptAside();
    void boundedByMerging_data();
    void boundedByMerging();
    void overdueNamedOnce();
    void unwritableFolderKeepsTheAlertInTheRun();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void TestAlertOutbox::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only a path: the folder is not made here, so each test starts with no outbox folder at all.
    m_folder = QDir(m_dir->path()).filePath(u"outbox"_s);
}

void TestAlertOutbox::burstsOfAKindShareAMessage()
{
    AlertOutbox outbox(m_folder, kWindow);
    // An empty string means the entry was written; a failure comes back as text.
    QCOMPARE(outbox.add(AlertKind::LowBattery, {lamp(1)}, {}, kT), QString());
    // One ms before the window opened at kT closes, so lamp 2 joins lamp 1's entry.
    QCOMPARE(outbox.add(AlertKind::LowBattery, {lamp(2)}, {}, kT + kWindow - 1), QString());
    // Another kind opens its own entry even inside the window.
    QCOMPARE(outbox.add(AlertKind::BatteryRestored, {lamp(3)}, {}, kT + 10), QString());
    // The window counts from the first: at its end a new message begins.
    QCOMPARE(outbox.add(AlertKind::LowBattery, {lamp(4)}, {}, kT + kWindow), QString());
    // A test's end is a message of its own at once.
    QCOMPARE(outbox.add(AlertKind::TestFailed, {lamp(5)}, {}, kT + 20), QString());
    QCOMPARE(outbox.add(AlertKind::TestFailed, {lamp(6)}, {}, kT + 30), QString());

    // Ordered by filing time: battery 1 and 2 at kT, restored 3 at kT+10, test 5 at kT+20, test 6
    // at kT+30, battery 4 at kT+60000.
    const QList<AlertEntry> entries = outbox.entries();
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries[0].kind, AlertKind::LowBattery);
    QCOMPARE(entries[0].items, (QList<AlertItem>{lamp(1), lamp(2)}));
    QCOMPARE(entries[1].items, QList<AlertItem>{lamp(3)});
    // Due when filed, not when a window ends.
    QCOMPARE(entries[2].dueMs, kT + 20);
    QCOMPARE(entries[4].items, QList<AlertItem>{lamp(4)});
    // One file per entry.
    QCOMPARE(QDir(m_folder).entryList({u"*.alert"_s}, QDir::Files).size(), 5);
}

void TestAlertOutbox::dueOnlyOnceItsWindowCloses()
{
    AlertOutbox outbox(m_folder, kWindow);
    outbox.add(AlertKind::LowBattery, {lamp(1)}, {}, kT);
    outbox.add(AlertKind::LinkLost, {lamp(2)}, {}, kT + 5);
    // The link entry filed at kT+5 is due at once, before the battery window ends at kT+60000.
    QCOMPARE(outbox.nextDueMs(), kT + 5);
    // The younger link message goes first; the battery message waits for its window.
    std::optional<AlertEntry> first = outbox.claimNext(kT + 10);
    QVERIFY(first);
    QCOMPARE(first->kind, AlertKind::LinkLost);
    // One ms before the window closes nothing is due.
    QVERIFY(!outbox.claimNext(kT + kWindow - 1));
    QCOMPARE(outbox.nextDueMs(), kT + kWindow);
    std::optional<AlertEntry> second = outbox.claimNext(kT + kWindow);
    QVERIFY(second);
    QCOMPARE(second->kind, AlertKind::LowBattery);
}

void TestAlertOutbox::claimedUntilRemovedOrReleased()
{
    AlertOutbox outbox(m_folder, kWindow);
    outbox.add(AlertKind::TestFailed, {lamp(1)}, {}, kT);
    outbox.add(AlertKind::TestFailed, {lamp(2)}, {}, kT + 1);
    const std::optional<AlertEntry> a = outbox.claimNext(kT + 2);
    QVERIFY(a);
    // The oldest due entry is claimed first.
    QCOMPARE(a->items.first(), lamp(1));
    // An entry held by an attempt is neither claimed again nor joined by a new alert.
    const std::optional<AlertEntry> b = outbox.claimNext(kT + 2);
    QVERIFY(b);
    QCOMPARE(b->items.first(), lamp(2));
    // Both entries are held, so nothing is left to claim.
    QVERIFY(!outbox.claimNext(kT + 2));
    outbox.release(b->id);
    // A released entry can be claimed again.
    QCOMPARE(outbox.claimNext(kT + 3)->id, b->id);
    QCOMPARE(outbox.remove(a->id), QString());
    QVERIFY(!QFile::exists(QDir(m_folder).filePath(a->id + u".alert"_s)));
    // The held entry b still counts.
    QCOMPARE(outbox.count(), 1);
}

void TestAlertOutbox::keptAcrossRuns()
{
    QList<AlertEntry> before;
    {
        AlertOutbox outbox(m_folder, kWindow);
        outbox.add(AlertKind::LowBattery, {lamp(1), lamp(2)}, {}, kT);
        // A TestSummary given as an aggregate, with times in seconds.
        outbox.add(AlertKind::TestFailed, {lamp(3)}, {kT / 1000, kT / 1000 + 99, 3, 2, 1}, kT + 1);
        // A console error with no name or phone and a text holding CRLF, which must survive the
        // file round trip.
        outbox.add(AlertKind::ConsoleError, {{{}, {}, u"Диск\r\nпълен"_s, 5, 0}}, {}, kT + 2);
        before = outbox.entries();
    }
    AlertOutbox outbox(m_folder, kWindow);
    // load returns the names of files it could not use; empty means all were read.
    QCOMPARE(outbox.load(), QStringList());
    QCOMPARE(outbox.entries(), before);
    // A batch left open by the last run is still due at its window's end.
    QCOMPARE(outbox.nextDueMs(), kT + 1);
}

void TestAlertOutbox::damagedFilesAreKeptAside()
{
    {
        AlertOutbox outbox(m_folder, kWindow);
        outbox.add(AlertKind::TestFailed, {lamp(1)}, {}, kT);
    }
    // The name of the one good file.
    const QString kept = QDir(m_folder).entryList({u"*.alert"_s}).first();
    QFile torn(QDir(m_folder).filePath(u"0000000000001-000001-torn.alert"_s));
    QVERIFY(torn.open(QIODevice::WriteOnly));
    // JSON cut off in the middle.
    torn.write(R"({"id":"0000000000001-000001-torn","kind":"test-fa)");
    torn.close();
    // A good entry under another entry's name is as suspect as a torn one.
    QVERIFY(QFile::copy(QDir(m_folder).filePath(kept),
                        QDir(m_folder).filePath(u"0000000000002-000001-copy.alert"_s)));

    AlertOutbox outbox(m_folder, kWindow);
    // The torn file and the copy are both rejected and renamed .damaged; only the original stays.
    QCOMPARE(outbox.load().size(), 2);
    QCOMPARE(outbox.count(), 1);
    QCOMPARE(QDir(m_folder).entryList({u"*.damaged"_s}).size(), 2);
    QCOMPARE(QDir(m_folder).entryList({u"*.alert"_s}), QStringList{kept});
}

void TestAlertOutbox::boundedByMerging_data()
{
    QTest::addColumn<int>("maxMessages");
    QTest::addColumn<qint64>("maxBytes");
    // Row messages allows 5 entries; row bytes allows so many entries that its byte limit binds
    // first.
    QTest::newRow("messages") << 5 << qint64(1 << 20);
    QTest::newRow("bytes") << 1000 << qint64(1800);
}

void TestAlertOutbox::boundedByMerging()
{
    QFETCH(int, maxMessages);
    QFETCH(qint64, maxBytes);
    AlertOutbox outbox(m_folder, kWindow, maxMessages, maxBytes);
    // One link entry and twelve test entries, each its own entry when no limit binds.
    outbox.add(AlertKind::LinkLost, {lamp(0)}, {}, kT);
    for (int i = 1; i <= 12; ++i)
        outbox.add(AlertKind::TestFailed, {lamp(i)}, {}, kT + i);
    QVERIFY(outbox.count() <= maxMessages);
    QVERIFY(outbox.bytes() <= maxBytes);
    // Nothing silently dropped: every device is still listed or counted.
    QList<AlertEntry> entries = outbox.entries();
    QCOMPARE(itemsOf(entries), 13);
    QCOMPARE(entries.first().kind, AlertKind::LinkLost);
    QCOMPARE(entries[1].items.first(), lamp(1)); // oldest first, merged into the oldest's place
    // Merging also removes files: one file per remaining entry.
    QCOMPARE(QDir(m_folder).entryList({u"*.alert"_s}).size(), entries.size());

    // What a full outbox merges past AlertEntry::kMaxItems is counted as "more".
    AlertEntry big;
    // Added one by one: the first kMaxItems are listed and the other 7 only counted.
    for (int i = 0; i < AlertEntry::kMaxItems + 7; ++i)
        big.addItem(lamp(i));
    QCOMPARE(big.items.size(), AlertEntry::kMaxItems);
    QCOMPARE(big.more, 7);
}

void TestAlertOutbox::overdueNamedOnce()
{
    // One day in ms.
    constexpr qint64 kDay = 24 * 3600 * 1000LL;
    {
        AlertOutbox outbox(m_folder, kWindow);
        outbox.add(AlertKind::TestFailed, {lamp(1)}, {}, kT);
        outbox.add(AlertKind::TestFailed, {lamp(2)}, {}, kT + kDay);
        // One ms short of a day after lamp 1 was filed, nothing is overdue.
        QCOMPARE(outbox.takeOverdue(kT + kDay - 1, kDay).size(), 0);
        // At exactly a day lamp 1's entry is overdue; lamp 2's, filed a day later, is not.
        const QList<AlertEntry> overdue = outbox.takeOverdue(kT + kDay, kDay);
        QCOMPARE(overdue.size(), 1);
        QCOMPARE(overdue.first().items.first(), lamp(1));
        // Already named, so not again.
        QCOMPARE(outbox.takeOverdue(kT + kDay + 1, kDay).size(), 0);
    }
    AlertOutbox outbox(m_folder, kWindow);
    outbox.load();
    // Said once, also across a restart; the next one in its time.
    const QList<AlertEntry> overdue = outbox.takeOverdue(kT + 2 * kDay, kDay);
    QCOMPARE(overdue.size(), 1);
    QCOMPARE(overdue.first().items.first(), lamp(2));
}

void TestAlertOutbox::unwritableFolderKeepsTheAlertInTheRun()
{
    QFile blocker(m_folder); // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AlertOutbox outbox(m_folder, kWindow);
    // add reports the failed write as text but still keeps the entry in memory.
    QVERIFY(!outbox.add(AlertKind::TestFailed, {lamp(1)}, {}, kT).isEmpty());
    QCOMPARE(outbox.count(), 1);
    // Still claimable, so the alert can be sent in this run.
    QVERIFY(outbox.claimNext(kT));
}

QTEST_GUILESS_MAIN(TestAlertOutbox)
#include "tst_alertoutbox.moc"
