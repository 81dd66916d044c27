/*
 * Tests EventLog, which records coded events as rows of a three-column table (time, device, event
 * text) under a header row. It saves the table to Log.dbt in the program directory and appends
 * each entry to the journal Log.jnl between whole-file saves. AddToLog turns a code into a
 * Bulgarian or English text and emits entryRecorded, and once the table is full the oldest 5000
 * rows go. LoadLog reads the file, replays the journal's entries that the file lacks, and throws
 * VarnelError with a message when it had to set a damaged file or journal aside. Most tests play a
 * stop or crash by editing files on disk, then build a fresh EventLog on the same directory as the
 * next start would.
 */
#include "support/SupervisionFixture.h"

#include "common/VarnelError.h"
#include "storage/EventJournal.h"
#include "storage/GridTableFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

class TestEventLog : public QObject
{
    Q_OBJECT

private slots:
    void addToLog_data();
    void addToLog();
    void trimKeepsNewestEntries_data();
    void trimKeepsNewestEntries();
    void oversizedFileIsTrimmedOnceAtLoad_data();
    void oversizedFileIsTrimmedOnceAtLoad();
    void languageSwitchAffectsOnlyLaterEntries();
    void savedLogLoadsBackAndContinues();
    void missingFileLeavesLogEmpty();
    void damagedFileIsSetAsideAndLogStartsEmpty();
    void journalReplaysEntriesNotYetInFile_data();
    void journalReplaysEntriesNotYetInFile();
    void trimIsReplayedAndSaved();
    void journalBoundRewritesFile();
    void saveCutShortLosesNothing_data();
    void saveCutShortLosesNothing();
    void entriesDuringASaveStayInTheJournal();
    void unwritableJournalFallsBackToWholeFileSaves();
    void damagedLogKeepsItsJournal_data();
    void damagedLogKeepsItsJournal();
    void damagedRecordCostsOnlyItself();
    void foreignJournalIsKeptAside();
};

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The message LoadLog throws, or empty when it loads without one.
QString loadMessage(EventLog &log)
{
    try {
        log.LoadLog();
    } catch (const VarnelError &error) {
        return error.message();
    }
    return {};
}

// Records count entries, one a minute, each naming its device by number.
void recordEntries(SupervisionFixture &f, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        // Advancing first puts each entry one minute after the one before it.
        f.clock.advance(60);
        f.log.AddToLog(u"020", u"Лампа %1"_s.arg(i));
    }
}

} // namespace

void TestEventLog::addToLog_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("dev");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("event");

    QTest::newRow("low battery, Bulgarian")
        << "020" << false << "A" << true << "A" << u"Ниско батерийно захранване"_s;
    // Texts are kept exactly as the table has them, double blank included.
    QTest::newRow("restore keeps its double blank")
        << "021" << false << "A" << true << "A" << u"Възстановяване на  батерийно захранване"_s;
    QTest::newRow("de-registration keeps its blank")
        << "029" << false << "A" << true << "A" << u"Устройството де- регистрирано успешно"_s;
    // Codes 100, 102 and 110 expect an empty device column whatever device is passed.
    QTest::newRow("test start has no device")
        << "100" << false << "A" << true << "" << u"Периодичен тест стартиран"_s;
    QTest::newRow("English text") << "027" << true << "Ivan" << true << "Ivan"
                                  << u"Devices registered"_s;
    // Code 102 expects the Bulgarian text even in English mode.
    QTest::newRow("English mode, Bulgarian-only entry")
        << "102" << true << "A" << true << "" << u"Сървис стартиран"_s;
    QTest::newRow("registration code")
        << "!!!R" << true << "0888123456" << true << "0888123456" << u"Device registered"_s;
    QTest::newRow("last code of the table")
        << "110" << false << "" << true << "" << u"Тест прекъснат"_s;
    // A code is recognised only as an exact match: two characters, a trailing blank, lower case or
    // an empty code record nothing and emit nothing.
    QTest::newRow("two characters") << "20" << false << "A" << false << ""
                                    << "";
    QTest::newRow("trailing blank") << "020 " << false << "A" << false << ""
                                    << "";
    QTest::newRow("lower case") << "!!!r" << false << "A" << false << ""
                                << "";
    QTest::newRow("empty") << "" << false << "A" << false << ""
                           << "";
}

void TestEventLog::addToLog()
{
    QFETCH(QString, code);
    QFETCH(bool, english);
    QFETCH(QString, dev);
    QFETCH(bool, recorded);
    QFETCH(QString, device);
    QFETCH(QString, event);

    SupervisionFixture f;
    f.log.AddToLog(u"104"); // a first entry, so the one under test is not in the only row
    f.log.setCheckLanguage(english);
    QSignalSpy passedOn(&f.log, &EventLog::entryRecorded);
    // EventDevice carries the device's row, name and phone, and the row and phone reach
    // entryRecorded only when the entry names a device.
    f.log.AddToLog(code, EventDevice{7, dev, u"0888000007"_s});

    const Table &table = f.log.table();
    // LogCount counts the header too, so it always equals the table's rows.
    QCOMPARE(f.log.LogCount(), table.rows());
    if (!recorded) {
        QCOMPARE(table.rows(), 2);
        QCOMPARE(passedOn.count(), 0);
        return;
    }
    QCOMPARE(table.rows(), 3);
    // The time column takes the clock's current time in the format shown.
    QCOMPARE(table.cell(0, 2), u"12.03.2024 10:00"_s);
    QCOMPARE(table.cell(1, 2), device);
    QCOMPARE(table.cell(2, 2), event);
    // The table's current row moves to the new entry.
    QCOMPARE(table.currentRow(), 2);
    // Those that pass events on get the entry as recorded, with its code.
    QCOMPARE(passedOn.count(), 1);
    const auto entry = passedOn.at(0).at(0).value<RecordedEvent>();
    QCOMPARE(entry.time, SupervisionFixture::kNow);
    QCOMPARE(entry.code, code);
    QCOMPARE(entry.device, device);
    QCOMPARE(entry.text, event);
    // The device's phone and row travel with an entry that names it, and only then.
    const bool aboutDevice = !device.isEmpty();
    QCOMPARE(entry.phone, aboutDevice ? u"0888000007"_s : QString());
    QCOMPARE(entry.deviceRow, aboutDevice ? 7 : 0);
    QCOMPARE(entry.logRow, 2);
    // Read back from the table, the entry has its time, code and texts; the file keeps no phone.
    const std::optional<RecordedEvent> stored = f.log.storedEvent(2);
    QVERIFY(stored.has_value());
    QCOMPARE(stored->time, SupervisionFixture::kNow);
    QCOMPARE(stored->code, code);
    QCOMPARE(stored->device, device);
    QCOMPARE(stored->text, event);
    QCOMPARE(stored->phone, QString());
    QCOMPARE(stored->logRow, 2);
}

void TestEventLog::trimKeepsNewestEntries_data()
{
    QTest::addColumn<int>("entriesBefore");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("nextRow");

    // 29999 entries fill the log; the next one makes the oldest 5000 go.
    QTest::newRow("29998 entries: no trim") << 29998 << 30000 << 25000;
    QTest::newRow("29999 entries: oldest 5000 go") << 29999 << 25001 << 25001;
}

void TestEventLog::trimKeepsNewestEntries()
{
    QFETCH(int, entriesBefore);
    QFETCH(int, rowsAfter);
    QFETCH(int, nextRow);

    SupervisionFixture f;
    // Each entry's device column holds its number, so the kept range can be read off the first and
    // last rows.
    for (int i = 1; i <= entriesBefore; ++i)
        f.log.AddToLog(u"020", QString::number(i));
    QCOMPARE(f.log.table().rows(), entriesBefore + 1);

    const int newest = entriesBefore + 1;
    f.log.AddToLog(u"020", QString::number(newest));
    const Table &table = f.log.table();
    // For example, 29999 entries make 30000 rows, and the next entry would make 30001; 5000 go,
    // leaving 25001 rows.
    QCOMPARE(table.rows(), rowsAfter);
    QCOMPARE(f.log.LogCount(), rowsAfter);
    QCOMPARE(table.cell(1, rowsAfter - 1), QString::number(newest));
    // The oldest kept entry is newest - (rowsAfter - 2). With 30000 entries and 25001 rows that is
    // 5001, so entries 1 to 5000 went. With 29999 entries and 30000 rows it is 1, so nothing went.
    QCOMPARE(table.cell(1, 1), QString::number(newest - (rowsAfter - 2)));
    QCOMPARE(table.cell(2, 0), u"Събитие"_s);

    f.log.AddToLog(u"021", u"next"_s);
    // After no trim the table is full, so this entry trims to 25001 rows; after a trim it just
    // adds row 25001.
    QCOMPARE(table.rows(), nextRow + 1);
    QCOMPARE(f.log.LogCount(), nextRow + 1);
    QCOMPARE(table.cell(1, nextRow), u"next"_s);
    QCOMPARE(table.currentRow(), nextRow);
}

void TestEventLog::oversizedFileIsTrimmedOnceAtLoad_data()
{
    QTest::addColumn<int>("fileRows");
    QTest::addColumn<int>("rowsAfterLoad");
    QTest::newRow("at the cap: kept whole") << 30000 << 30000;
    QTest::newRow("one row over: one trim") << 30001 << 25001;
    QTest::newRow("two trims' worth over") << 35001 << 25001;
    // Load drops 5000 rows at a time until the table fits: 30001 and 35001 rows both end at 25001,
    // and 100000 rows end at 30000 after 14 drops.
    QTest::newRow("far over: fourteen trims at once") << 100000 << 30000;
}

void TestEventLog::oversizedFileIsTrimmedOnceAtLoad()
{
    QFETCH(int, fileRows);
    QFETCH(int, rowsAfterLoad);
    SupervisionFixture f;
    {
        Table file(3);
        file.setRows(fileRows);
        // Each row's device column holds its row number, so the first kept row shows how many were
        // dropped.
        for (int row = 1; row < fileRows; ++row)
            file.setCell(1, row, QString::number(row));
        GridTableFile::save(file, f.log.filePath());
    }
    QCOMPARE(loadMessage(f.log), QString());
    const Table &table = f.log.table();
    QCOMPARE(table.rows(), rowsAfterLoad);
    QCOMPARE(f.log.LogCount(), rowsAfterLoad);
    // The oldest went; the newest stayed last.
    QCOMPARE(table.cell(1, 1), QString::number(fileRows - rowsAfterLoad + 1));
    QCOMPARE(table.cell(1, rowsAfterLoad - 1), QString::number(fileRows - 1));

    // The next entry lands after them, trimming only as any entry at the cap does.
    f.log.AddToLog(u"020", u"next"_s);
    // At exactly kMaxRows the new entry trims to 25001 rows, and otherwise the table grows by one.
    const int rows = rowsAfterLoad == EventLog::kMaxRows ? 25001 : rowsAfterLoad + 1;
    QCOMPARE(table.rows(), rows);
    QCOMPARE(table.cell(1, rows - 1), u"next"_s);
    // The file is rewritten trimmed with the first flush.
    f.log.flushEntries();
    f.log.waitForSaves();
    Table saved(3);
    GridTableFile::load(saved, f.log.filePath());
    QCOMPARE(saved.rows(), rows);
}

void TestEventLog::languageSwitchAffectsOnlyLaterEntries()
{
    SupervisionFixture f;
    f.log.AddToLog(u"105");
    f.log.setCheckLanguage(true);
    f.log.AddToLog(u"105");
    f.log.setCheckLanguage(false);
    // Each entry keeps the language in force when it was added, and switching back does not change
    // it.
    QCOMPARE(f.logEvents(), QStringList({u"GSM модул разкачен"_s, u"GSM disconnected"_s}));
}

void TestEventLog::savedLogLoadsBackAndContinues()
{
    SupervisionFixture f;
    f.log.AddToLog(u"104");
    f.log.AddToLog(u"020", u"Иван Петров"_s);
    f.clock.advance(3600);
    f.log.AddToLog(u"105");
    // SaveLog writes the whole table to Log.dbt in the program directory.
    f.log.SaveLog();
    f.log.waitForSaves();

    Table read(1);
    GridTableFile::load(read, f.programDir.filePath(u"Log.dbt"_s));
    QCOMPARE(SupervisionFixture::dataRows(read), SupervisionFixture::dataRows(f.log.table()));
    QCOMPARE(read.cell(1, 0), u"Устройство"_s);

    EventLog again(f.clock, f.programDir.path(), f.operatorChannel);
    again.LoadLog();
    // Four is the header plus the three saved entries.
    QCOMPARE(again.LogCount(), 4);
    QCOMPARE(SupervisionFixture::dataRows(again.table()),
             QStringList({u"12.03.2024 10:00||Връзка с GSM модул"_s,
                          u"12.03.2024 10:00|Иван Петров|Ниско батерийно захранване"_s,
                          u"12.03.2024 11:00||GSM модул разкачен"_s}));
    again.AddToLog(u"100");
    QCOMPARE(again.table().rows(), 5);
    // A new entry lands in row 4, after the loaded ones.
    QCOMPARE(again.table().cell(2, 4), u"Периодичен тест стартиран"_s);
}

void TestEventLog::missingFileLeavesLogEmpty()
{
    SupervisionFixture f;
    f.log.LoadLog();
    // With no file the log holds only its header, and the first entry goes to row 1.
    QCOMPARE(f.log.LogCount(), 1);
    f.log.AddToLog(u"104");
    QCOMPARE(f.log.table().rows(), 2);
    QCOMPARE(f.log.table().cell(2, 1), u"Връзка с GSM модул"_s);
}

void TestEventLog::damagedFileIsSetAsideAndLogStartsEmpty()
{
    SupervisionFixture f;
    const QString path = f.programDir.filePath(u"Log.dbt"_s);
    const QByteArray damaged("TPX0 not a table");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    // This entry is in memory before the load, so the test shows the failed load also discards it.
    f.log.AddToLog(u"104");

    QVERIFY_THROWS_EXCEPTION(VarnelError, f.log.LoadLog());

    QFile copy(path + u".damaged-20240312_100000"_s);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), damaged);
    // The count is back to 1 while the table shows the header and one empty row, and the entry
    // added before the load is gone.
    QCOMPARE(f.log.LogCount(), 1);
    QCOMPARE(f.log.table().rows(), 2);
    QCOMPARE(f.log.table().cell(2, 1), QString());
    QCOMPARE(f.log.table().cell(0, 0), u"Дата"_s);

    // A second failure in the same second keeps the first copy.
    QVERIFY_THROWS_EXCEPTION(VarnelError, f.log.LoadLog());
    // The first copy keeps its name, and the second copy taken in the same second gets a -2
    // suffix.
    QVERIFY(QFile::exists(path + u".damaged-20240312_100000-2"_s));
}

void TestEventLog::journalReplaysEntriesNotYetInFile_data()
{
    QTest::addColumn<int>("saved");         // entries written to "Log.dbt" by a save
    QTest::addColumn<int>("journaled");     // entries recorded after that save
    QTest::addColumn<int>("tornBytes");     // bytes cut off the journal's end
    QTest::addColumn<bool>("staleJournal"); // the run stopped after a rewrite, before emptying
    QTest::addColumn<int>("expected");

    QTest::newRow("file only") << 3 << 0 << 0 << false << 3;
    QTest::newRow("no file yet, journal only") << 0 << 4 << 0 << false << 4;
    QTest::newRow("file and journal") << 3 << 4 << 0 << false << 7;
    // Cutting 5 or 40 bytes spoils only the last record, so 6 of the 7 entries return.
    QTest::newRow("torn last record is skipped") << 3 << 4 << 5 << false << 6;
    QTest::newRow("most of the last record torn") << 3 << 4 << 40 << false << 6;
    QTest::newRow("rewritten, journal not emptied") << 3 << 4 << 0 << true << 7;
}

void TestEventLog::journalReplaysEntriesNotYetInFile()
{
    QFETCH(int, saved);
    QFETCH(int, journaled);
    QFETCH(int, tornBytes);
    QFETCH(bool, staleJournal);
    QFETCH(int, expected);

    SupervisionFixture f;
    f.log.LoadLog();
    const auto record = [&f](int i) {
        f.clock.advance(60);
        // Codes alternate so that neighbouring rows differ in their event text.
        f.log.AddToLog(i % 2 ? u"020" : u"104", u"Лампа %1"_s.arg(i));
    };
    for (int i = 0; i < saved; ++i)
        record(i);
    // With nothing saved, no Log.dbt exists and the journal alone carries the entries.
    if (saved > 0)
        f.log.SaveLog();
    f.log.waitForSaves();
    for (int i = saved; i < saved + journaled; ++i)
        record(i);
    // flushEntries puts the journaled entries on disk, while the file still holds only the saved
    // ones.
    f.log.flushEntries();
    f.log.waitForSaves();
    const QStringList before = SupervisionFixture::dataRows(f.log.table());

    const QString journal = f.log.journalPath();
    // The journal from before the save is put back over the emptied one, so it names an older file
    // whose entries the new file already holds; replay must not add them twice.
    if (staleJournal) {
        QVERIFY(QFile::copy(journal, journal + u".old"_s));
        f.log.SaveLog();
        f.log.waitForSaves();
        QVERIFY(QFile::remove(journal));
        QVERIFY(QFile::rename(journal + u".old"_s, journal));
    }
    if (tornBytes > 0) {
        QFile file(journal);
        QVERIFY(file.resize(file.size() - tornBytes));
    }

    EventLog again(f.clock, f.programDir.path(), f.operatorChannel);
    const QString message = loadMessage(again);
    // A torn record is damage like any other: said, and the journal kept as it was.
    QCOMPARE(message.contains(u"1 damaged records of \""_s + journal), tornBytes > 0);
    QCOMPARE(QDir(f.programDir.path()).entryList({u"Log.jnl.damaged-*"_s}).size(),
             tornBytes > 0 ? 1 : 0);
    // The replayed rows must be the first expected of the rows recorded.
    QCOMPARE(SupervisionFixture::dataRows(again.table()), before.first(expected));
    QCOMPARE(again.LogCount(), expected + 1);

    // The journal goes on after what was replayed, past a torn tail.
    again.AddToLog(u"105");
    again.flushEntries();
    again.waitForSaves();
    EventLog third(f.clock, f.programDir.path(), f.operatorChannel);
    third.LoadLog();
    // Plus two counts the header and the entry just added.
    QCOMPARE(third.LogCount(), expected + 2);
    QCOMPARE(third.table().cell(2, expected + 1), u"GSM модул разкачен"_s);
}

void TestEventLog::trimIsReplayedAndSaved()
{
    SupervisionFixture f;
    f.log.LoadLog();
    for (int i = 1; i <= 29998; ++i)
        f.log.AddToLog(u"020", QString::number(i));
    f.log.SaveLog();
    f.log.waitForSaves();
    f.log.AddToLog(u"020", u"29999"_s);
    f.log.AddToLog(u"020", u"30000"_s); // trims
    f.log.AddToLog(u"021", u"30001"_s);
    const QStringList rows = SupervisionFixture::dataRows(f.log.table());
    // Entry 30000 trimmed the table to 25001 rows, and entry 30001 brought it to 25001 data rows
    // under the header.
    QCOMPARE(rows.size(), 25001);

    // Stopped before the trim's save: the journal repeats the trim.
    EventLog replayed(f.clock, f.programDir.path(), f.operatorChannel);
    replayed.LoadLog();
    QCOMPARE(SupervisionFixture::dataRows(replayed.table()), rows);

    f.log.flushEntries(); // the trim's save
    f.log.waitForSaves();
    Table onDisk(1);
    GridTableFile::load(onDisk, f.log.filePath());
    // The file now holds the trimmed table as it is in memory.
    QCOMPARE(SupervisionFixture::dataRows(onDisk), rows);
}

void TestEventLog::journalBoundRewritesFile()
{
    SupervisionFixture f;
    f.log.LoadLog();
    // One entry short of kRewriteEntries, the flush leaves everything in the journal and writes no
    // file.
    for (int i = 0; i < EventJournal::kRewriteEntries - 1; ++i)
        f.log.AddToLog(u"104");
    f.log.flushEntries();
    f.log.waitForSaves();
    QVERIFY(!QFile::exists(f.log.filePath()));

    // Reaching kRewriteEntries makes the flush write the whole table, header included, and empty
    // the journal.
    f.log.AddToLog(u"105");
    f.log.flushEntries();
    f.log.waitForSaves();
    Table onDisk(1);
    GridTableFile::load(onDisk, f.log.filePath());
    QCOMPARE(onDisk.rows(), EventJournal::kRewriteEntries + 1);
    QCOMPARE(EventJournal(f.log.journalPath()).read().entries.size(), 0);
}

void TestEventLog::saveCutShortLosesNothing_data()
{
    QTest::addColumn<bool>("fileReplaced"); // the new "Log.dbt" took the old one's place
    QTest::newRow("killed before the file was replaced") << false;
    QTest::newRow("killed before the journal followed the file") << true;
}

void TestEventLog::saveCutShortLosesNothing()
{
    QFETCH(bool, fileReplaced);
    SupervisionFixture f;
    f.log.LoadLog();
    recordEntries(f, 0, 3);
    f.log.SaveLog();
    f.log.waitForSaves();
    // Entries that read alike, so only the checkpoint can tell which of them the file holds.
    for (int i = 0; i < 4; ++i)
        f.log.AddToLog(u"020", u"Лампа 9"_s);
    const QString journal = f.log.journalPath();
    const QString oldFile = f.log.filePath() + u".old"_s;
    // The copies keep the journal and file as they were before the save that follows.
    QVERIFY(QFile::copy(journal, journal + u".old"_s));
    QVERIFY(QFile::copy(f.log.filePath(), oldFile));
    f.log.SaveLog();
    f.log.waitForSaves();
    const QByteArray saved = contentOf(f.log.filePath());

    // What the disk holds when the run stops between the worker's steps: one entry came in
    // after the snapshot and before the checkpoint, one after the checkpoint.
    QVERIFY(QFile::remove(journal));
    QVERIFY(QFile::rename(journal + u".old"_s, journal));
    {
        EventJournal cut(journal);
        const EventJournal::Contents before = cut.read();
        QCOMPARE(before.entries.size(), 4);
        // The rebuilt journal resumes after its four entries. mark() takes the position of the
        // snapshot, and checkpoint records the saved file's digest with that position, so only
        // what follows it is missing from the file.
        cut.resume(before);
        const qint64 snapshot = cut.mark();
        cut.append({u"12.03.2024 10:03"_s, u"Лампа 9"_s, u"Ниско батерийно захранване"_s});
        cut.checkpoint(EventJournal::digestOf(saved), snapshot);
        cut.append({u"12.03.2024 10:03"_s, u"Лампа 10"_s, u"Ниско батерийно захранване"_s});
    }
    // With the old file restored, the checkpoint names a file that is not there, and the four
    // entries before it must still come back.
    if (!fileReplaced) {
        QVERIFY(QFile::remove(f.log.filePath()));
        QVERIFY(QFile::rename(oldFile, f.log.filePath()));
    }

    QStringList expected = SupervisionFixture::dataRows(f.log.table());
    expected << u"12.03.2024 10:03|Лампа 9|Ниско батерийно захранване"_s
             << u"12.03.2024 10:03|Лампа 10|Ниско батерийно захранване"_s;
    EventLog second(f.clock, f.programDir.path(), f.operatorChannel);
    // In both cases the load reports nothing and the table ends with the two entries from after
    // the snapshot.
    QCOMPARE(loadMessage(second), QString());
    QCOMPARE(SupervisionFixture::dataRows(second.table()), expected);

    // The journal goes on from there: the next start finds the same entries and one more.
    second.AddToLog(u"105");
    EventLog third(f.clock, f.programDir.path(), f.operatorChannel);
    QCOMPARE(loadMessage(third), QString());
    QCOMPARE(SupervisionFixture::dataRows(third.table()).first(expected.size()), expected);
    // The count takes in the header, the expected rows and the one new entry.
    QCOMPARE(third.LogCount(), expected.size() + 2);
}

void TestEventLog::entriesDuringASaveStayInTheJournal()
{
    SupervisionFixture f;
    f.log.LoadLog();
    recordEntries(f, 0, 20000);
    f.log.SaveLog();
    // Recorded while the worker writes the snapshot: the file lacks them, the journal keeps
    // them, whenever the worker gets to its steps.
    recordEntries(f, 20000, 5);
    f.log.waitForSaves();

    Table onDisk(1);
    GridTableFile::load(onDisk, f.log.filePath());
    // The file holds the header and the 20000 entries of the snapshot, without the five recorded
    // after it.
    QCOMPARE(onDisk.rows(), 20001);
    const EventJournal::Contents journal = EventJournal(f.log.journalPath()).read();
    // The journal follows the new file and keeps only the five later entries.
    QCOMPARE(journal.base, EventJournal::digestOf(contentOf(f.log.filePath())));
    QCOMPARE(journal.entries.size(), 5);
    EventLog second(f.clock, f.programDir.path(), f.operatorChannel);
    QCOMPARE(loadMessage(second), QString());
    QCOMPARE(SupervisionFixture::dataRows(second.table()),
             SupervisionFixture::dataRows(f.log.table()));
}

void TestEventLog::unwritableJournalFallsBackToWholeFileSaves()
{
    SupervisionFixture f;
    // A folder where the journal should be: it can be neither written nor replaced.
    QVERIFY(QDir(f.programDir.path()).mkpath(u"Log.jnl"_s));
    QSignalSpy failures(&f.operatorChannel, &OperatorChannel::reported);
    // The load reports the journal it could not read but still completes.
    QVERIFY(loadMessage(f.log).contains(u"could not be read"_s));
    f.log.AddToLog(u"104");
    f.log.flushEntries();
    f.log.waitForSaves();
    f.log.AddToLog(u"105");
    f.log.flushEntries();
    f.log.waitForSaves();
    QCOMPARE(failures.size(), 0); // every entry is in the whole file

    Table onDisk(1);
    GridTableFile::load(onDisk, f.log.filePath());
    QCOMPARE(SupervisionFixture::dataRows(onDisk), SupervisionFixture::dataRows(f.log.table()));
    // The file holds the header and both entries.
    QCOMPARE(onDisk.rows(), 3);
}

void TestEventLog::damagedLogKeepsItsJournal_data()
{
    QTest::addColumn<bool>("unreadable"); // no copy of "Log.dbt" can be made either
    QTest::newRow("half a file") << false;
    QTest::newRow("unreadable file") << true;
}

void TestEventLog::damagedLogKeepsItsJournal()
{
    QFETCH(bool, unreadable);
    SupervisionFixture f;
    f.log.LoadLog();
    recordEntries(f, 0, 3);
    f.log.SaveLog();
    f.log.waitForSaves();
    recordEntries(f, 3, 10);
    f.log.flushEntries();
    f.log.waitForSaves();
    // These are the ten entries recorded after the save, which lived only in the journal.
    const QStringList journaled = SupervisionFixture::dataRows(f.log.table()).mid(3);
    const QString path = f.log.filePath();
    const QByteArray whole = contentOf(path);
    QVERIFY(QFile::remove(path));
    if (unreadable) {
        QVERIFY(QDir(f.programDir.path()).mkpath(u"Log.dbt"_s)); // cannot be read, nor kept aside
    } else {
        QFile half(path);
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(whole.left(whole.size() / 2));
    }

    EventLog second(f.clock, f.programDir.path(), f.operatorChannel);
    const QString message = loadMessage(second);
    QVERIFY2(message.contains(u"The 10 entries of \""_s + second.journalPath() +
                              u"\" are in the log. It was kept as \""_s),
             qPrintable(message));
    // The three saved entries went with the damaged file, and the journal's ten make up the log.
    QCOMPARE(SupervisionFixture::dataRows(second.table()), journaled);
    const QStringList copies = QDir(f.programDir.path()).entryList({u"Log.jnl.damaged-*"_s});
    QCOMPARE(copies.size(), 1);
    QVERIFY(message.contains(f.programDir.filePath(copies.first())));
    // The kept copy still parses to all ten entries.
    QCOMPARE(EventJournal::parse(contentOf(f.programDir.filePath(copies.first()))).entries.size(),
             10);

    // The next run's entries join them, and a clean stop keeps all of them.
    f.clock.advance(60);
    second.AddToLog(u"105");
    second.SaveLog();
    second.waitForSaves();
    EventLog third(f.clock, f.programDir.path(), f.operatorChannel);
    const QString thirdMessage = loadMessage(third);
    // With half a file, the third start loads silently. With a folder in the way, Log.dbt still
    // cannot be read, so it reports again.
    QCOMPARE(thirdMessage.isEmpty(), !unreadable);
    // Twelve is the header, the ten journal entries and the one just added.
    QCOMPARE(third.LogCount(), 12);
    QCOMPARE(SupervisionFixture::dataRows(third.table()).first(10), journaled);
}

void TestEventLog::damagedRecordCostsOnlyItself()
{
    SupervisionFixture f;
    f.log.LoadLog();
    recordEntries(f, 0, 10);
    f.log.flushEntries();
    f.log.waitForSaves();
    const QStringList rows = SupervisionFixture::dataRows(f.log.table());
    const QString journal = f.log.journalPath();
    QByteArray bytes = contentOf(journal);
    // Past the header (magic and digest) and four records, into the fifth one's text.
    qsizetype at = 36;
    for (int i = 0; i < 4; ++i)
        at += 8 + qFromLittleEndian<quint32>(bytes.constData() + at);
    // Flipping one bit 20 bytes into the fifth record spoils that record alone.
    bytes[at + 20] = char(bytes.at(at + 20) ^ 0x20);
    const QByteArray damaged = bytes;
    {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }

    EventLog second(f.clock, f.programDir.path(), f.operatorChannel);
    const QString message = loadMessage(second);
    QVERIFY2(message.startsWith(u"1 damaged records of \""_s + journal + u"\" were skipped."_s),
             qPrintable(message));
    QStringList expected = rows;
    // Only the fifth entry, at index 4, is lost, and the entries on either side of it are
    // replayed.
    expected.removeAt(4);
    QCOMPARE(SupervisionFixture::dataRows(second.table()), expected);
    const QStringList copies = QDir(f.programDir.path()).entryList({u"Log.jnl.damaged-*"_s});
    QCOMPARE(copies.size(), 1);
    // The copy holds the journal exactly as damaged.
    QCOMPARE(contentOf(f.programDir.filePath(copies.first())), damaged);

    // Rewritten from its good records: the next start reads it without a word.
    second.AddToLog(u"105");
    EventLog third(f.clock, f.programDir.path(), f.operatorChannel);
    QCOMPARE(loadMessage(third), QString());
    // Eleven is the header, the nine good entries and the one just added.
    QCOMPARE(third.LogCount(), 11);
}

void TestEventLog::foreignJournalIsKeptAside()
{
    SupervisionFixture f;
    f.log.LoadLog();
    recordEntries(f, 0, 3);
    f.log.SaveLog();
    f.log.waitForSaves();
    recordEntries(f, 3, 4);
    f.log.flushEntries();
    f.log.waitForSaves();
    const QByteArray journal = contentOf(f.log.journalPath());
    // Another "Log.dbt" under the name, e.g. copied in by hand: the journal names the old one.
    Table other(3);
    // A two-row table is saved under the log's file name, so the journal's base no longer matches
    // it.
    other.setRows(2);
    other.setCell(2, 1, u"друг"_s);
    GridTableFile::save(other, f.log.filePath());

    EventLog second(f.clock, f.programDir.path(), f.operatorChannel);
    const QString message = loadMessage(second);
    QVERIFY2(message.contains(u"does not follow"_s), qPrintable(message));
    // The log holds only the other file's single entry, and the journal's entries are not applied.
    QCOMPARE(second.LogCount(), 2);
    const QStringList copies = QDir(f.programDir.path()).entryList({u"Log.jnl.damaged-*"_s});
    QCOMPARE(copies.size(), 1);
    // The copy keeps the old journal byte for byte.
    QCOMPARE(contentOf(f.programDir.filePath(copies.first())), journal);
    // A fresh, empty journal takes its place.
    QCOMPARE(EventJournal(second.journalPath()).read().entries.size(), 0);
}

// Runs every slot without creating a GUI application object.
QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
