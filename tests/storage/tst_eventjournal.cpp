#include "storage/EventJournal.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

class TestEventJournal : public QObject
{
    Q_OBJECT

private slots:
    void readerStopsAtFirstBadRecord_data();
    void readerStopsAtFirstBadRecord();
    void overlongCellIsCutAtCharacterBoundary();
    void openKeepsOwnBaseAndStartsOverOnAnother();
};

namespace {

const QByteArray kBase = EventJournal::digestOf("Log.dbt bytes");
const QStringList kFirst{u"12.03.2024 10:00"_s, u"Иван"_s, u"Ниско батерийно захранване"_s};
const QStringList kSecond{u"12.03.2024 10:01"_s, QString(), u"GSM disconnected"_s};

QByteArray header()
{
    return QByteArray("VJNL") + kBase;
}

QByteArray u32(quint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

} // namespace

void TestEventJournal::readerStopsAtFirstBadRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("based");

    const QByteArray first = EventJournal::recordOf(kFirst);
    const QByteArray second = EventJournal::recordOf(kSecond);
    QByteArray flipped = second;
    flipped[flipped.size() - 1] = char(flipped.at(flipped.size() - 1) ^ 1);
    QByteArray hugeLength = second;
    hugeLength.replace(0, 4, u32(0xFFFFFFF0u));

    QTest::newRow("two records") << header() + first + second << 2 << true;
    QTest::newRow("header only") << header() << 0 << true;
    QTest::newRow("empty file") << QByteArray() << 0 << false;
    QTest::newRow("foreign magic") << QByteArray("XJNL") + kBase + first << 0 << false;
    QTest::newRow("header cut short") << header().left(20) << 0 << false;
    QTest::newRow("torn last record")
        << header() + first + second.left(second.size() - 1) << 1 << true;
    QTest::newRow("record head cut") << header() + first + second.left(5) << 1 << true;
    QTest::newRow("checksum mismatch") << header() + first + flipped << 1 << true;
    QTest::newRow("length past the file") << header() + first + hugeLength << 1 << true;
    QTest::newRow("bad record hides what follows") << header() + flipped + first << 0 << true;
    QTest::newRow("zeros after a crash") << header() + first + QByteArray(4096, '\0') << 1 << true;
}

void TestEventJournal::readerStopsAtFirstBadRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, entries);
    QFETCH(bool, based);

    const EventJournal::Contents contents = EventJournal::parse(bytes);
    QCOMPARE(contents.entries.size(), entries);
    QCOMPARE(contents.base == kBase, based);
    if (entries > 0)
        QCOMPARE(contents.entries.first(), kFirst);
    if (entries > 1)
        QCOMPARE(contents.entries.at(1), kSecond);
    QVERIFY(contents.validBytes <= bytes.size());
}

void TestEventJournal::overlongCellIsCutAtCharacterBoundary()
{
    const QString name(EventJournal::kMaxRecordBytes, QChar(u'Ж')); // two UTF-8 bytes each
    const QByteArray record = EventJournal::recordOf({u"d"_s, name, u"e"_s});
    QVERIFY(record.size() <= EventJournal::kMaxRecordBytes + 8);

    const EventJournal::Contents contents = EventJournal::parse(header() + record);
    QCOMPARE(contents.entries.size(), 1);
    const QString cut = contents.entries.first().at(1);
    QVERIFY(!cut.isEmpty());
    QVERIFY(name.startsWith(cut));
    QCOMPARE(contents.entries.first().at(2), u"e"_s);
}

void TestEventJournal::openKeepsOwnBaseAndStartsOverOnAnother()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Log.jnl"_s);
    {
        EventJournal journal(path);
        journal.open(kBase);
        journal.append(kFirst);
        journal.sync();
    }
    {
        EventJournal journal(path);
        journal.open(kBase);
        QCOMPARE(journal.entries(), 1);
        journal.append(kSecond);
    }
    QCOMPARE(EventJournal(path).read().entries, QList<QStringList>({kFirst, kSecond}));

    EventJournal other(path);
    other.open(EventJournal::digestOf("another Log.dbt"));
    QCOMPARE(other.entries(), 0);
    QCOMPARE(EventJournal(path).read().entries.size(), 0);
}

QTEST_GUILESS_MAIN(TestEventJournal)
#include "tst_eventjournal.moc"
