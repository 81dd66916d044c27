/*
 * Exercises the journal's parser, record encoder, resume and reset paths, and its digest function.
 * Parsing cases build byte images in memory from a header, which is the four bytes VJNL followed
 * by a base digest, and from records made by recordOf. They then damage those images by flipping
 * bits, cutting them short or padding them with zeros. Each case checks which entries parse
 * returns, how many damaged stretches it counts, and whether the base survives. File cases write
 * through one EventJournal, then reopen the same path with a fresh object, so each step depends on
 * what the previous object left on disk.
 */
#include "storage/EventJournal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

class TestEventJournal : public QObject
{
    Q_OBJECT

private slots:
    void readerSkipsOnlyDamagedBytes_data();
    void readerSkipsOnlyDamagedBytes();
    void overlongCellIsCutAtCharacterBoundary();
    void resumeContinuesAndResetStartsOver();
    void resumeRewritesAroundDamage();
    void digestIsSha256OfTheFile_data();
    void digestIsSha256OfTheFile();
};

namespace {

// Base digest shared by every header built here; comparing Contents::base against it tells whether
// parse accepted the header.
const QByteArray kBase = EventJournal::digestOf("Log.dbt bytes");
// The Cyrillic cells make records carry multi-byte UTF-8 text.
const QStringList kFirst{u"12.03.2024 10:00"_s, u"Иван"_s, u"Ниско батерийно захранване"_s};
// The empty middle cell checks that an empty field comes back as an empty field.
const QStringList kSecond{u"12.03.2024 10:01"_s, QString(), u"GSM disconnected"_s};

// A valid header is the magic followed directly by kBase, 36 bytes in all since digestOf is
// SHA-256; the 20-byte cut below therefore ends inside the digest.
QByteArray header()
{
    return QByteArray("VJNL") + kBase;
}

// Four little-endian bytes, used to overwrite the length field at the start of a record.
QByteArray u32(quint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

} // namespace

void TestEventJournal::readerSkipsOnlyDamagedBytes_data()
{
    // Columns: the raw bytes, the entries parse must return, the number of damaged stretches it
    // must count, and whether the base must equal kBase.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("entries");
    QTest::addColumn<int>("damaged");
    QTest::addColumn<bool>("based");

    const QByteArray first = EventJournal::recordOf(kFirst);
    const QByteArray second = EventJournal::recordOf(kSecond);
    QByteArray flipped = second;
    // Flipping the lowest bit of the last byte leaves the length intact, so the record is still
    // framed correctly and must be rejected on its content.
    flipped[flipped.size() - 1] = char(flipped.at(flipped.size() - 1) ^ 1);
    QByteArray flippedLength = first;
    flippedLength[1] = char(flippedLength.at(1) ^ 0x01); // 256 bytes longer: past its end
    QByteArray hugeLength = second;
    // A length of 0xFFFFFFF0 points far past any buffer here; the row using it expects one entry
    // and one damaged stretch, not a failure.
    hugeLength.replace(0, 4, u32(0xFFFFFFF0u));
    const QList<QStringList> none;
    const QList<QStringList> one{kFirst};
    const QList<QStringList> both{kFirst, kSecond};

    QTest::newRow("two records") << header() + first + second << both << 0 << true;
    QTest::newRow("header only") << header() << none << 0 << true;
    // Without a readable header there are no entries and the base differs from kBase.
    QTest::newRow("empty file") << QByteArray() << none << 0 << false;
    QTest::newRow("foreign magic") << QByteArray("XJNL") + kBase + first << none << 0 << false;
    QTest::newRow("header cut short") << header().left(20) << none << 0 << false;
    QTest::newRow("torn last record")
        << header() + first + second.left(second.size() - 1) << one << 1 << true;
    QTest::newRow("record head cut") << header() + first + second.left(5) << one << 1 << true;
    QTest::newRow("checksum mismatch at the end") << header() + first + flipped << one << 1 << true;
    QTest::newRow("length past the file") << header() + first + hugeLength << one << 1 << true;
    // A bad record at the start does not end reading: the intact record after it is still found.
    QTest::newRow("bad record, good one after") << header() + flipped + first << one << 1 << true;
    // The altered length no longer frames the first record, so the reader has to find the start of
    // the second record on its own.
    QTest::newRow("length flipped, next one read")
        << header() + flippedLength + second << QList<QStringList>{kSecond} << 1 << true;
    // Three flipped copies in three separate places count as three stretches, and the intact
    // records between them are still returned.
    QTest::newRow("two damaged stretches")
        << header() + flipped + first + flipped + second + flipped
        << QList<QStringList>{kFirst, kSecond} << 3 << true;
    QTest::newRow("zeros after a crash")
        << header() + first + QByteArray(4096, '\0') << one << 1 << true;
    // 100 zero bytes between two records form a single damaged stretch, and both records survive.
    QTest::newRow("zeros between records")
        << header() + first + QByteArray(100, '\0') + second << both << 1 << true;
}

void TestEventJournal::readerSkipsOnlyDamagedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, entries);
    QFETCH(int, damaged);
    QFETCH(bool, based);

    const EventJournal::Contents contents = EventJournal::parse(bytes);
    QCOMPARE(contents.entries, entries);
    QCOMPARE(contents.damaged, damaged);
    // A rejected header shows up as a base different from kBase, not as an error.
    QCOMPARE(contents.base == kBase, based);
}

void TestEventJournal::overlongCellIsCutAtCharacterBoundary()
{
    // kMaxRecordBytes two-byte characters encode to twice the record limit, so recordOf has to
    // shorten this cell.
    const QString name(EventJournal::kMaxRecordBytes, QChar(u'Ж')); // two UTF-8 bytes each
    const QByteArray record = EventJournal::recordOf({u"d"_s, name, u"e"_s});
    // The whole record, cell included, must stay within kMaxRecordBytes plus 8 bytes.
    QVERIFY(record.size() <= EventJournal::kMaxRecordBytes + 8);

    const EventJournal::Contents contents = EventJournal::parse(header() + record);
    QCOMPARE(contents.entries.size(), 1);
    const QString cut = contents.entries.first().at(1);
    QVERIFY(!cut.isEmpty());
    // The shortened text must be a non-empty prefix of the original, so the cut falls between
    // whole characters.
    QVERIFY(name.startsWith(cut));
    // The cell after the shortened one is kept intact, so shortening stays inside the oversized
    // field.
    QCOMPARE(contents.entries.first().at(2), u"e"_s);
}

void TestEventJournal::resumeContinuesAndResetStartsOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Log.jnl"_s);
    {
        EventJournal journal(path);
        journal.reset(kBase);
        journal.append(kFirst);
        journal.sync();
    }
    {
        EventJournal journal(path);
        // resume takes the Contents that read returns, so read must come first; entries() then
        // reports the count carried over.
        journal.resume(journal.read());
        QCOMPARE(journal.entries(), 1);
        // No sync follows this append, so the read below relies on the journal having written the
        // entry by the time it goes out of scope.
        journal.append(kSecond);
    }
    const EventJournal::Contents contents = EventJournal(path).read();
    QCOMPARE(contents.entries, QList<QStringList>({kFirst, kSecond}));
    QCOMPARE(contents.base, kBase);

    EventJournal other(path);
    // reset with another digest discards the stored entries, both in the object and on disk.
    other.reset(EventJournal::digestOf("another Log.dbt"));
    QCOMPARE(other.entries(), 0);
    QCOMPARE(EventJournal(path).read().entries.size(), 0);
}

void TestEventJournal::resumeRewritesAroundDamage()
{
    // Appending behind a damaged stretch would be safe to read, but a torn tail left in place
    // would swallow the next record's start.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Log.jnl"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One whole record followed by the first 7 bytes of the next one leaves a torn tail.
    file.write(header() + EventJournal::recordOf(kFirst) + EventJournal::recordOf(kSecond).left(7));
    file.close();

    EventJournal journal(path);
    const EventJournal::Contents before = journal.read();
    QCOMPARE(before.damaged, 1);
    journal.resume(before);
    // After resume the file must read back with no damage and both entries, so the torn bytes are
    // gone before the new record lands.
    journal.append(kSecond);

    const EventJournal::Contents after = EventJournal(path).read();
    QCOMPARE(after.entries, QList<QStringList>({kFirst, kSecond}));
    QCOMPARE(after.damaged, 0);
    QCOMPARE(after.base, kBase);
}

void TestEventJournal::digestIsSha256OfTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("a few bytes") << QByteArray("Log.dbt bytes");
    QByteArray large(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 131 % 251);
    QTest::newRow("a large log") << large;
}

// Journals written by earlier builds name their file by its SHA-256: they must still be taken
// as following it.
void TestEventJournal::digestIsSha256OfTheFile()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(EventJournal::digestOf(bytes),
             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

QTEST_GUILESS_MAIN(TestEventJournal)
#include "tst_eventjournal.moc"
