/*
 * Tests the logbook report end to end. LogbookBuilder turns a ReportSource of devices, clients and
 * log rows into a Logbook for a period, and LogbookTexts gives its parts as cells in one language.
 * LogbookCsv writes them to a file, and ReportFiles reads a source from the program and working
 * directories, applying journals only when they still follow their files. Most tests build the
 * first quarter of 2026 at a fixed time for the site "Site", from LogbookFixture's source or from
 * files it writes. digestOf hashes a directory before and after a read to prove that the read
 * changed nothing.
 */
#include "support/LogbookFixture.h"

#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "config/IniFile.h"
#include "config/Settings.h"
#include "followup/FollowUpRecords.h"
#include "report/LogbookBuilder.h"
#include "report/LogbookCsv.h"
#include "report/LogbookTexts.h"
#include "report/ReportFiles.h"
#include "storage/CsvText.h"
#include "storage/EventJournal.h"
#include "storage/GridTableFile.h"
#include "supervision/DeviceTables.h"
#include "supervision/EventLog.h"
#include "supervision/LogRecordMessagesType.h"
#include "supervision/RecordedEvent.h"
#include "support/ManualClock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Time the report is made: the day after the quarter ends.
const qint64 kNow = UnixTime::fromCivil(2026, 4, 1, 10, 0);
// The first quarter of 2026 by days; periodBounds shows it runs from 00:00 of the first day
// through 23:59 of the last.
const ReportPeriod kQuarter =
    ReportPeriod::days(UnixTime::fromCivil(2026, 1, 1), UnixTime::fromCivil(2026, 3, 31));
const LogbookTexts kEnglish(LogbookTexts::Language::English);

// Builds the quarter's logbook at kNow for the site "Site", the name the CSV heading reads back.
Logbook quarterOf(const ReportSource &source)
{
    return LogbookBuilder::build(source, kQuarter, kNow, u"Site"_s);
}

// The same log with every entry's text in one language, as a console in that language writes it.
ReportSource inLanguage(ReportSource source, bool english)
{
    for (ReportSource::LogRow &row : source.log) {
        for (const LogRecordMessagesType &message : LogRecordMessages()) {
            if (row.text == message.EventBG || row.text == message.EventEN)
                row.text = (english ? message.EventEN : message.EventBG).toString();
        }
    }
    return source;
}

// One string per event: the message code looked up by event.code, a space, then the device, as in
// "020 Сграда В". Events without a device end in the space, as in "105 ".
QStringList eventCodes(const Logbook &book)
{
    QStringList codes;
    for (const Logbook::Event &event : book.events)
        codes.append(LogRecordMessages()[event.code].Code.toString() + u' ' + event.device);
    return codes;
}

// SHA-256 over the names and contents of the directory's files, hidden ones included, in name
// order; subdirectories are not entered. Hashing the name makes a rename show as well. A file that
// cannot be opened gives an empty digest.
QByteArray digestOf(const QString &dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(QDir(dir).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        hash.addData(name.toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result();
}

} // namespace

class TestLogbook : public QObject
{
    Q_OBJECT

private slots:
    void deviceRows_data();
    void deviceRows();
    void totalsTestsAndBattery();
    void eventsAndFaultsOldestFirst();
    void logLanguageDoesNotMatter();
    void periodBounds_data();
    void periodBounds();
    void emptyLogStillListsTheDevices();
    void csvReadsBackSectionBySection();
    void filesAreReadWithoutChange();
    void followUpRowsCarryWhatWasRecorded();
    void journalEntriesThatExtendTheLogAreRead_data();
    void journalEntriesThatExtendTheLogAreRead();
    void entriesOfASaveCutShortAreReadOnce();
    void journaledBatteryMarksAreRead_data();
    void journaledBatteryMarksAreRead();
    void siteComesFromTheSettings_data();
    void siteComesFromTheSettings();
    void damagedFileGivesTheLoaderMessage_data();
    void damagedFileGivesTheLoaderMessage();
    void periodDefaultsAndDays_data();
    void periodDefaultsAndDays();
};

void TestLogbook::deviceRows_data()
{
    // position is the row's index in book.devices, so the cases also fix the order of the rows.
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("cells");
    // No., name, phone, tests, passed, failed, last result, date, low battery events, battery,
    // registered. The failing device leads; a name shared by two devices goes to the upper one.
    QTest::newRow("failing first, test begun before the period counts")
        << 0 << QStringList{u"2"_s,          u"Сграда Б"_s,
                            u"0888000002"_s, u"3"_s,
                            u"1"_s,          u"2"_s,
                            u"Failed"_s,     u"01.03.2026 09:02"_s,
                            u"1"_s,          u"Low since "_s + UnixTime::tableFormat(1773000000),
                            QString()};
    QTest::newRow("both tests passed, last minute of the period counts")
        << 1 << QStringList{u"1"_s, u"Сграда А"_s, u"0888000001"_s, u"2"_s,
                            u"2"_s, u"0"_s,        u"Passed"_s,     u"01.03.2026 09:01"_s,
                            u"2"_s, u"Good"_s,     QString()};
    QTest::newRow("markup kept as written")
        << 2 << QStringList{u"3"_s,          LogbookFixture::kMarkupName,
                            u"0888000003"_s, u"2"_s,
                            u"2"_s,          u"0"_s,
                            u"Passed"_s,     u"01.03.2026 09:03"_s,
                            u"0"_s,          u"Good"_s,
                            QString()};
    QTest::newRow("same name lower down")
        << 3 << QStringList{u"4"_s,    u"Сграда А"_s, u"0888000004"_s, u"0"_s,    u"0"_s,   u"0"_s,
                            QString(), QString(),     u"0"_s,          u"Good"_s, QString()};
    // A client without a Device row has no number but still gets a row, with zero counts and a
    // good battery.
    QTest::newRow("client not yet in the Device table")
        << 4
        << QStringList{QString(), u"Нов клиент"_s, u"0888000009"_s, u"0"_s,    u"0"_s,   u"0"_s,
                       QString(), QString(),       u"0"_s,          u"Good"_s, QString()};
    // A device known only from the log has no number, phone or battery.
    QTest::newRow("no longer registered, under its recorded name")
        << 5
        << QStringList{QString(),   u"Стара лампа"_s,      QString(), u"1"_s,    u"1"_s,   u"0"_s,
                       u"Passed"_s, u"01.03.2026 09:04"_s, u"0"_s,    QString(), QString()};
    // A device registered within the period shows that date in the last column.
    QTest::newRow("registered in the period") << 6 << QStringList{QString(),
                                                                  u"Сграда В"_s,
                                                                  QString(),
                                                                  u"0"_s,
                                                                  u"0"_s,
                                                                  u"0"_s,
                                                                  QString(),
                                                                  QString(),
                                                                  u"0"_s,
                                                                  QString(),
                                                                  u"05.03.2026 12:00"_s};
}

void TestLogbook::deviceRows()
{
    QFETCH(int, position);
    QFETCH(QStringList, cells);
    const Logbook book = quarterOf(LogbookFixture::source());
    // Seven rows, though the totals count five devices.
    QCOMPARE(book.devices.size(), 7);
    QCOMPARE(kEnglish.deviceCells(book.devices[position]), cells);
}

void TestLogbook::totalsTestsAndBattery()
{
    const Logbook book = quarterOf(LogbookFixture::source());
    // Of the seven device rows, five count as devices; one of them is failing now and one is low.
    QCOMPARE(book.totals.devices, 5);
    QCOMPARE(book.totals.testsRun, 2);
    // In neither of the two tests did every device pass.
    QCOMPARE(book.totals.testsAllPassed, 0);
    QCOMPARE(book.totals.failingNow, 1);
    QCOMPARE(book.totals.lowBatteryNow, 1);

    // Each test run by its start time, with how many devices passed and failed it.
    QCOMPARE(book.tests.size(), 2);
    QCOMPARE(book.tests[0].start, UnixTime::fromCivil(2026, 1, 10, 9, 0));
    QCOMPARE(book.tests[0].passed, 2);
    QCOMPARE(book.tests[0].failed, 1);
    QCOMPARE(book.tests[1].start, UnixTime::fromCivil(2026, 3, 1, 9, 0));
    QCOMPARE(book.tests[1].passed, 3);
    QCOMPARE(book.tests[1].failed, 1);

    // One entry per month of the period, January to March, each with its low and restored counts.
    QCOMPARE(book.battery.size(), 3);
    // Year, month, low and restored for each month, in order.
    const int expected[3][4] = {{2026, 1, 0, 0}, {2026, 2, 1, 1}, {2026, 3, 2, 0}};
    for (int i = 0; i < 3; ++i) {
        const Logbook::BatteryMonth &month = book.battery[i];
        QCOMPARE((QList<int>{month.year, month.month, month.low, month.restored}),
                 (QList<int>{expected[i][0], expected[i][1], expected[i][2], expected[i][3]}));
    }
}

void TestLogbook::eventsAndFaultsOldestFirst()
{
    ReportSource source = LogbookFixture::source();
    // Written after the others by a clock that had been set back.
    source.log.append({u"05.01.2026 10:00"_s, u"Сграда В"_s, u"Low battery"_s});
    // Events come out sorted by time, not in log order: the row appended last, dated 5 January, is
    // listed first.
    const Logbook book = quarterOf(source);
    QCOMPARE(eventCodes(book),
             (QStringList{u"020 Сграда В"_s, u"025 Сграда Б"_s, u"020 Сграда Б"_s,
                          u"021 Сграда Б"_s, u"105 "_s, u"104 "_s, u"025 Сграда Б"_s,
                          u"020 Сграда А"_s, u"020 Сграда А"_s}));
    // The last minute of the quarter falls inside it.
    QCOMPARE(book.events.last().at, UnixTime::fromCivil(2026, 3, 31, 23, 59));
    // Every fault of the period, for follow-up: failed tests and low batteries.
    QStringList faults;
    for (const Logbook::Event &fault : book.faults)
        faults.append(UnixTime::tableFormat(fault.at) + u' ' +
                      LogRecordMessages()[fault.code].Code.toString() + u' ' + fault.device);
    // Faults are the 020 and 025 events only, while 021, 104 and 105 stay among the events.
    // Without the appended row there are five, as csvReadsBackSectionBySection finds.
    QCOMPARE(faults,
             (QStringList{u"05.01.2026 10:00 020 Сграда В"_s, u"10.01.2026 09:02 025 Сграда Б"_s,
                          u"15.02.2026 08:00 020 Сграда Б"_s, u"01.03.2026 09:02 025 Сграда Б"_s,
                          u"06.03.2026 12:00 020 Сграда А"_s, u"31.03.2026 23:59 020 Сграда А"_s}));
}

// The fixture mixes both languages; rewriting every text into one of them must give the same
// devices, events and tests.
void TestLogbook::logLanguageDoesNotMatter()
{
    const Logbook bulgarian = quarterOf(inLanguage(LogbookFixture::source(), false));
    const Logbook english = quarterOf(inLanguage(LogbookFixture::source(), true));
    const Logbook mixed = quarterOf(LogbookFixture::source());
    for (const Logbook *book : {&bulgarian, &english}) {
        QCOMPARE(book->devices.size(), mixed.devices.size());
        for (qsizetype i = 0; i < mixed.devices.size(); ++i)
            QCOMPARE(kEnglish.deviceCells(book->devices[i]),
                     kEnglish.deviceCells(mixed.devices[i]));
        QCOMPARE(eventCodes(*book), eventCodes(mixed));
        QCOMPARE(book->tests.size(), mixed.tests.size());
        QCOMPARE(book->totals.testsRun, mixed.totals.testsRun);
    }
}

void TestLogbook::periodBounds_data()
{
    // counted is how many times a low battery and a test start written at date fall inside the
    // quarter.
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("counted");
    QTest::newRow("first minute") << u"01.01.2026 00:00"_s << 1;
    QTest::newRow("last minute") << u"31.03.2026 23:59"_s << 1;
    QTest::newRow("minute before") << u"31.12.2025 23:59"_s << 0;
    QTest::newRow("day after") << u"01.04.2026 00:00"_s << 0;
    // A date the calendar lacks is counted nowhere.
    QTest::newRow("not a day of the calendar") << u"30.02.2026 10:00"_s << 0;
}

void TestLogbook::periodBounds()
{
    QFETCH(QString, date);
    QFETCH(int, counted);
    ReportSource source;
    source.devices = {{u"1"_s, u"Сграда А"_s, u"0888000001"_s, QString(), QString()}};
    // A low battery of the one device and a test start with no device, both at the same date.
    source.log = {{date, u"Сграда А"_s, u"Ниско батерийно захранване"_s},
                  {date, QString(), u"Периодичен тест стартиран"_s}};
    const Logbook book = quarterOf(source);
    QCOMPARE(book.devices.first().lowBatteryEvents, counted);
    QCOMPARE(book.events.size(), counted);
    QCOMPARE(book.tests.size(), counted);
}

void TestLogbook::emptyLogStillListsTheDevices()
{
    // Devices and their current state come from the tables, so they remain without a log: five
    // device rows instead of seven, one of them failing, and three battery months with nothing in
    // them.
    ReportSource source = LogbookFixture::source();
    source.log.clear();
    const Logbook book = quarterOf(source);
    QCOMPARE(book.totals.devices, 5);
    QCOMPARE(book.totals.testsRun, 0);
    QCOMPARE(book.totals.failingNow, 1);
    QVERIFY(book.tests.isEmpty());
    QVERIFY(book.events.isEmpty());
    QCOMPARE(book.devices.size(), 5);
    QCOMPARE(book.battery.size(), 3);
    for (const Logbook::BatteryMonth &month : book.battery)
        QCOMPARE(month.low + month.restored, 0);

    // Nothing at all: the empty tables of a new site.
    const Logbook none = quarterOf(ReportSource::fromTables(Table(3), Table(5), Table(3)));
    // Empty tables give no devices and no rows.
    QCOMPARE(none.totals.devices, 0);
    QVERIFY(none.devices.isEmpty());
}

// Writes the Bulgarian CSV, reads it back with CsvText into a table as wide as its widest record,
// and checks it record by record in file order.
void TestLogbook::csvReadsBackSectionBySection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.csv"_s);
    const Logbook book = quarterOf(LogbookFixture::source());
    const LogbookTexts bulgarian(LogbookTexts::Language::Bulgarian);
    LogbookCsv::write(book, bulgarian, path);

    // Starts with one column; table.cols() is read after the load.
    Table table(1);
    CsvText::load(table, path);
    int row = 0;
    // The next record, without the empty cells a wider record before it left in the table.
    const auto next = [&] {
        QStringList cells;
        for (int col = 0; col < table.cols(); ++col)
            cells.append(table.cell(col, row));
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        ++row;
        return cells;
    };
    // Heading: title, site, period and time made, then the text on what is checked.
    QCOMPARE(next(), QStringList{bulgarian.title()});
    QCOMPARE(next(), (QStringList{u"Обект"_s, u"Site"_s}));
    QCOMPARE(next(), (QStringList{u"Период"_s, u"01.01.2026 00:00 – 31.03.2026 23:59"_s}));
    QCOMPARE(next(), (QStringList{u"Изготвен"_s, u"01.04.2026 10:00"_s}));
    QCOMPARE(next(), QStringList());
    QCOMPARE(next(), QStringList{u"Какво се проверява"_s});
    QVERIFY(next().first().startsWith(u"Периодичният тест е тестово обаждане"_s));

    // Each section is a blank record, a title, a header and then its rows.
    QCOMPARE(next(), QStringList());
    QCOMPARE(next(), QStringList{u"Устройства"_s});
    QCOMPARE(next(), bulgarian.deviceHeaders());
    // Device cells are trimmed the same way, since next drops trailing empty cells.
    for (const Logbook::Device &device : book.devices) {
        QStringList cells = bulgarian.deviceCells(device);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        QCOMPARE(next(), cells);
    }

    QCOMPARE(next(), QStringList());
    QCOMPARE(next(), QStringList{u"Неизправности и събития"_s});
    QCOMPARE(next(), bulgarian.eventHeaders());
    for (const Logbook::Event &event : book.events)
        QCOMPARE(next(), bulgarian.eventCells(event));

    QCOMPARE(next(), QStringList());
    QCOMPARE(next(), QStringList{u"Проследяване на неизправностите"_s});
    QCOMPARE(next(), (QStringList{u"Дата"_s, u"Устройство"_s, u"Неизправност"_s,
                                  u"Предприето действие"_s, u"Дата"_s, u"Име"_s, u"Подпис"_s}));
    // Five faults: the fixture's two failed tests and three low batteries.
    QCOMPARE(book.faults.size(), 5);
    // A fault record holds its event cells; its follow-up cells are empty and trimmed off by next.
    for (const Logbook::Event &fault : book.faults)
        QCOMPARE(next(), bulgarian.eventCells(fault));

    QCOMPARE(next(), QStringList());
    QCOMPARE(next(), QStringList{u"Заверка"_s});
    QCOMPARE(next(), QStringList{u"Отговорно лице"_s});
    QCOMPARE(next(), QStringList{u"Дата"_s});
    QCOMPARE(next(), QStringList{u"Подпис"_s});
    // Every record of the file has been read.
    QCOMPARE(row, table.rows());
    // The follow-up columns are there in the file, empty, for a spreadsheet to show.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The fault text is followed by four empty cells, one each for action, date, name and
    // signature, and the line ends in CRLF.
    QVERIFY(file.readAll().contains(u"Неизправно устройство,,,,\r\n"_s.toUtf8()));
}

// ReportFiles reads the written files into a source that builds the same logbook as the fixture's,
// and leaves both directories byte for byte as they were.
void TestLogbook::filesAreReadWithoutChange()
{
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    const ReportSource fixture = LogbookFixture::source();
    LogbookFixture::writeFiles(programDir.path(), workingDir.path());
    const QByteArray programBefore = digestOf(programDir.path());
    const QByteArray workingBefore = digestOf(workingDir.path());

    const ReportSource read = ReportFiles::read(programDir.path(), workingDir.path());
    QCOMPARE(read.log.size(), fixture.log.size());
    QCOMPARE(read.devices.size(), fixture.devices.size());
    QCOMPARE(read.clients.size(), fixture.clients.size());
    const Logbook fromFiles = quarterOf(read);
    const Logbook fromFixture = quarterOf(fixture);
    QCOMPARE(eventCodes(fromFiles), eventCodes(fromFixture));
    for (qsizetype i = 0; i < fromFixture.devices.size(); ++i)
        QCOMPARE(kEnglish.deviceCells(fromFiles.devices[i]),
                 kEnglish.deviceCells(fromFixture.devices[i]));

    QCOMPARE(digestOf(programDir.path()), programBefore);
    QCOMPARE(digestOf(workingDir.path()), workingBefore);
}

// Follow-up records written beside the files fill the action, date and name columns of the
// matching fault rows.
void TestLogbook::followUpRowsCarryWhatWasRecorded()
{
    QTemporaryDir programDir;
    LogbookFixture::writeFiles(programDir.path(), programDir.path());
    FollowUpRecords records(programDir.filePath(u"FollowUp.bin"_s));
    // An empty string means the records loaded without a message.
    QCOMPARE(records.load(kNow), QString());
    // A time in 2026 with seconds, so a recorded event can fall within a log minute without being
    // on it.
    const auto at = [](int month, int day, int hour, int minute, int second) {
        return UnixTime::fromCivil(2026, month, day, hour, minute) + second;
    };
    // A recorded event at the given time, code and device; the other fields are the same for every
    // fault here.
    const auto event = [](qint64 time, const QString &code, const QString &device) {
        return RecordedEvent{time, code, device, {}, u"0888000002"_s, 2, 0};
    };
    // Applies a hand entry to the last fault the book holds, the one opened just before.
    const auto byHand = [&](EntryKind kind, qint64 time, const QString &who, const QString &text) {
        const FollowUpBook &book = records.book();
        records.record(book.byHand(kind, book.faults().constLast(), time, who, text));
    };
    // The failed test of 10 January: acknowledged, acted on, the action corrected, closed by
    // the next passing test.
    records.record(*records.book().openedBy(event(at(1, 10, 9, 2, 17), u"025"_s, u"Сграда Б"_s)));
    byHand(EntryKind::Acknowledged, at(1, 10, 9, 30, 0), u"Ана"_s, u"техник извикан"_s);
    byHand(EntryKind::ActionRecorded, at(1, 11, 10, 0, 0), u"Иван"_s, u"сменена лампа"_s);
    // Corrects the action just recorded; the row later shows the correction's text, time and name,
    // not the first action.
    records.record(records.book().correcting(int(records.book().entries().size()),
                                             at(1, 11, 10, 5, 0), u"Иван Петров"_s,
                                             u"сменена лампа и батерия"_s));
    records.record(
        records.book().closedBy(event(at(1, 20, 9, 0, 0), u"024"_s, u"Сграда Б"_s)).constFirst());
    // The low battery of 15 February, closed by its "021" with nothing recorded by hand.
    records.record(*records.book().openedBy(event(at(2, 15, 8, 0, 0), u"020"_s, u"Сграда Б"_s)));
    records.record(
        records.book().closedBy(event(at(2, 16, 8, 0, 0), u"021"_s, u"Сграда Б"_s)).constFirst());
    // A failed test of a minute the log does not hold takes no row of the log's.
    records.record(*records.book().openedBy(event(at(3, 1, 9, 12, 0), u"025"_s, u"Сграда Б"_s)));
    // Recorded against the fault of 1 March at 9:12, so it must appear in no row.
    byHand(EntryKind::ActionRecorded, at(3, 2, 8, 0, 0), u"Ана"_s, u"чужд ред"_s);
    records.sync();
    // Taken after sync, so the read below must leave the follow-up file as it was.
    const QByteArray before = digestOf(programDir.path());

    const Logbook book = quarterOf(ReportFiles::read(programDir.path(), programDir.path()));
    QStringList rows;
    for (const Logbook::Event &fault : book.faults)
        rows.append(kEnglish.followUpCells(fault).join(u'|'));
    // Seven cells per row, with the signature left empty. The failed test at 9:02:17 on 10 January
    // lands on the log's 09:02 row, and the acknowledgement does not show.
    QCOMPARE(rows, (QStringList{
                       u"10.01.2026 09:02|Сграда Б|Device trouble|сменена лампа и батерия|"
                       u"11.01.2026 10:05|Иван Петров|"_s,
                       u"15.02.2026 08:00|Сграда Б|Low battery||||"_s,
                       u"01.03.2026 09:02|Сграда Б|Device trouble||||"_s,
                       u"06.03.2026 12:00|Сграда А|Low battery||||"_s,
                       u"31.03.2026 23:59|Сграда А|Low battery||||"_s,
                   }));
    QCOMPARE(digestOf(programDir.path()), before);
}

void TestLogbook::journaledBatteryMarksAreRead_data()
{
    // Whether Devices.bin is replaced after the mark was journaled, and whether the read then
    // shows the mark.
    QTest::addColumn<bool>("fileReplaced");
    QTest::addColumn<bool>("marked");
    QTest::newRow("marks follow Devices.bin") << false << true;
    QTest::newRow("marks of another Devices.bin") << true << false;
}

void TestLogbook::journaledBatteryMarksAreRead()
{
    QFETCH(bool, fileReplaced);
    QFETCH(bool, marked);
    QTemporaryDir dir;
    LogbookFixture::writeFiles(dir.path(), dir.path());
    const QString path = dir.filePath(u"Devices.bin"_s);
    // A console running over the files: the mark goes to the journal only.
    ManualClock clock(UnixTime::fromCivil(2026, 3, 20, 11, 0));
    OperatorChannel reports;
    DeviceTables tables(clock, dir.path(), dir.path(), reports);
    QVERIFY(tables.loadDevices());
    const auto bytesOnDisk = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray fileBefore = bytesOnDisk();
    const QString mark = u"1773999000"_s;
    tables.markBattery(1, mark);
    tables.waitForSaves();
    // The mark reached the journal; in the unreplaced case Devices.bin keeps its bytes.
    QVERIFY(QFileInfo(tables.devicesJournalPath()).size() > 0);
    if (fileReplaced) {
        // A different file with the same first row but no battery mark. The journal no longer
        // follows it, so its mark is not applied.
        Table other(5);
        other.setRows(3);
        for (int col = 0; col < 5; ++col)
            other.setCell(col, 1, tables.devices().cell(col, 1));
        other.setCell(DeviceTables::kDeviceBattery, 1, QString());
        GridTableFile::save(other, path);
    } else {
        QCOMPARE(bytesOnDisk(), fileBefore);
    }

    const ReportSource source = ReportFiles::read(dir.path(), dir.path());
    QVERIFY(!source.devices.isEmpty());
    // The first device carries the mark only while the journal still follows the file.
    QCOMPARE(source.devices.first().battery == mark, marked);
}

void TestLogbook::journalEntriesThatExtendTheLogAreRead_data()
{
    // Whether Log.dbt exists when the entry is journaled, whether it is replaced afterwards, and
    // whether the journaled entry then reaches the report.
    QTest::addColumn<bool>("logSaved");
    QTest::addColumn<bool>("logReplaced");
    QTest::addColumn<bool>("listed");
    QTest::newRow("journal extends Log.dbt") << true << false << true;
    QTest::newRow("no Log.dbt yet") << false << false << true;
    QTest::newRow("journal of another Log.dbt") << true << true << false;
}

void TestLogbook::journalEntriesThatExtendTheLogAreRead()
{
    QFETCH(bool, logSaved);
    QFETCH(bool, logReplaced);
    QFETCH(bool, listed);
    QTemporaryDir dir;
    LogbookFixture::writeFiles(dir.path(), dir.path());
    // Without Log.dbt, the journal alone still supplies the entry.
    if (!logSaved)
        QVERIFY(QFile::remove(dir.filePath(u"Log.dbt"_s)));
    // A console running over the files: the entry goes to the journal only.
    ManualClock clock(UnixTime::fromCivil(2026, 3, 20, 11, 0));
    OperatorChannel reports;
    EventLog log(clock, dir.path(), reports);
    log.LoadLog();
    // A low battery for "Сграда Б" at the clock's time, 20 March 11:00.
    log.AddToLog(u"020", u"Сграда Б"_s);
    QVERIFY(QFileInfo(dir.filePath(u"Log.jnl"_s)).size() > 0);
    // Replaces the log with one holding a single different entry, so the journal no longer extends
    // it.
    if (logReplaced) {
        Table other(3);
        other.setRows(2);
        other.setCell(0, 1, u"01.01.2026 08:00"_s);
        other.setCell(2, 1, u"GSM connected"_s);
        GridTableFile::save(other, dir.filePath(u"Log.dbt"_s));
    }
    const QByteArray before = digestOf(dir.path());

    const ReportSource source = ReportFiles::read(dir.path(), dir.path());
    // Reading changes nothing in the directory, journal included.
    QCOMPARE(digestOf(dir.path()), before);
    QCOMPARE(source.journalIgnored, !listed);
    const Logbook book = quarterOf(source);
    QCOMPARE(book.journalIgnored, !listed);
    // A journal left out is told in the report itself.
    QCOMPARE(LogbookCsv::records(book, kEnglish).contains(QStringList{kEnglish.journalIgnored()}),
             !listed);
    // The journaled entry is found by its time and device.
    const bool found =
        std::any_of(book.events.cbegin(), book.events.cend(), [&](const Logbook::Event &e) {
            return e.at == clock.now() && e.device == u"Сграда Б"_s;
        });
    QCOMPARE(found, listed);
    // "Сграда Б" reported low once before, in February, when its log is there.
    QCOMPARE(book.devices.first().name, u"Сграда Б"_s);
    // The February low counts when the log is the original one, and the journal's entry counts
    // when it is listed: 1 + 1 = 2 when the journal extends the log, 0 + 1 = 1 without Log.dbt,
    // and 0 + 0 = 0 after the log is replaced.
    QCOMPARE(book.devices.first().lowBatteryEvents, (logSaved && !logReplaced ? 1 : 0) + listed);
}

void TestLogbook::entriesOfASaveCutShortAreReadOnce()
{
    QTemporaryDir dir;
    LogbookFixture::writeFiles(dir.path(), dir.path());
    // Two entries a minute apart; the first goes into the saved bytes, and the second is journaled
    // only.
    const qint64 first = UnixTime::fromCivil(2026, 3, 20, 11, 0);
    ManualClock clock(first);
    OperatorChannel reports;
    QByteArray saved;
    {
        EventLog log(clock, dir.path(), reports);
        log.LoadLog();
        log.AddToLog(u"020", u"Сграда Б"_s);
        saved = GridTableFile::toBytes(log.table()); // what a save of the log writes now
        clock.advance(60);
        log.AddToLog(u"021", u"Сграда Б"_s);
    }
    // Killed between that save's two steps: the journal's checkpoint says the new "Log.dbt"
    // holds its first entry, the file has replaced the old one and the journal still follows the
    // old one.
    EventJournal journal(dir.filePath(u"Log.jnl"_s));
    journal.resume(journal.read());
    // The checkpoint names the saved bytes by their digest, together with the mark just before the
    // journal's current one.
    journal.checkpoint(EventJournal::digestOf(saved), journal.mark() - 1);
    GridTableFile::saveBytes(saved, dir.filePath(u"Log.dbt"_s));

    const ReportSource source = ReportFiles::read(dir.path(), dir.path());
    QVERIFY(!source.journalIgnored);
    const Logbook book = quarterOf(source);
    // Exactly one event at each time: the first is not counted from both the file and the journal,
    // and the second, held only in the journal, is not lost.
    for (const qint64 at : {first, first + 60}) {
        const auto count =
            std::count_if(book.events.cbegin(), book.events.cend(), [&](const Logbook::Event &e) {
                return e.at == at && e.device == u"Сграда Б"_s;
            });
        QCOMPARE(count, qsizetype(1));
    }
}

void TestLogbook::siteComesFromTheSettings_data()
{
    // What varnel.ini holds as the site name (null for no file), and the name the report uses.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("site");
    // Surrounding spaces are trimmed.
    QTest::newRow("named") << u" Сграда Център "_s << u"Сграда Център"_s;
    // With no file, or with an empty name, the host name is used.
    QTest::newRow("no settings file") << QString() << QSysInfo::machineHostName();
    QTest::newRow("name left empty") << u""_s << QSysInfo::machineHostName();
    // A longer name is cut to Settings::kMaxSiteName characters.
    QTest::newRow("past the bound") << QString(200, u'x') << QString(Settings::kMaxSiteName, u'x');
}

void TestLogbook::siteComesFromTheSettings()
{
    QFETCH(QString, written);
    QFETCH(QString, site);
    QTemporaryDir dir;
    // A null string writes no settings file; an empty one writes an empty name.
    if (!written.isNull())
        IniFile(dir.filePath(u"varnel.ini"_s)).writeText(u"Site", u"Name", written);
    QCOMPARE(ReportFiles::siteName(dir.path()), site);
}

void TestLogbook::damagedFileGivesTheLoaderMessage_data()
{
    // Each file with the directory ReportFiles reads it from: the log and the client table from
    // the program directory, Devices.bin from the working one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inProgramDir");
    QTest::newRow("Event log") << u"Log.dbt"_s << true;
    QTest::newRow("Client table") << u"clients.dbt"_s << true;
    QTest::newRow("Device table") << u"Devices.bin"_s << false;
}

void TestLogbook::damagedFileGivesTheLoaderMessage()
{
    QFETCH(QString, name);
    QFETCH(bool, inProgramDir);
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    const QString path = (inProgramDir ? programDir : workingDir).filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Bytes that do not form a table.
    file.write("TPF1 not a table");
    file.close();
    // The message GridTableFile::load itself gives for this file, which the report must pass on
    // unchanged.
    QString expected;
    try {
        Table table(3);
        GridTableFile::load(table, path);
    } catch (const VarnelError &error) {
        expected = error.message();
    }
    QVERIFY(!expected.isEmpty());
    const QByteArray before = digestOf(QFileInfo(path).path());
    try {
        // The read must throw rather than return.
        ReportFiles::read(programDir.path(), workingDir.path());
        QFAIL("a damaged file was read");
    } catch (const VarnelError &error) {
        QCOMPARE(error.message(), expected);
    }
    // Nothing set aside or rewritten: the running console owns these files.
    QCOMPARE(digestOf(QFileInfo(path).path()), before);
}

void TestLogbook::periodDefaultsAndDays_data()
{
    // Twelve months back from now run from 00:00 of the same day a year earlier to 23:59 of today.
    // From 29 February 2028, the start becomes 28 February 2027.
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("twelve months back")
        << UnixTime::fromCivil(2026, 4, 1, 10, 0) << u"01.04.2025 00:00"_s << u"01.04.2026 23:59"_s;
    QTest::newRow("from a leap day") << UnixTime::fromCivil(2028, 2, 29, 8, 30)
                                     << u"28.02.2027 00:00"_s << u"29.02.2028 23:59"_s;
}

void TestLogbook::periodDefaultsAndDays()
{
    QFETCH(qint64, now);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const ReportPeriod period = ReportPeriod::lastTwelveMonths(now);
    QCOMPARE(UnixTime::tableFormat(period.from), from);
    QCOMPARE(UnixTime::tableFormat(period.to), to);

    // Days are read in year-month-day or day.month.year form, with two-digit day and month.
    QCOMPARE(ReportPeriod::parseDay(u"2026-03-01"), UnixTime::fromCivil(2026, 3, 1));
    QCOMPARE(ReportPeriod::parseDay(u"01.03.2026"), UnixTime::fromCivil(2026, 3, 1));
    // An impossible date, one-digit parts, empty text and trailing characters all give no day.
    for (const QStringView bad : {u"2026-02-30", u"1.3.2026", u"", u"2026-03-01x"})
        QVERIFY2(!ReportPeriod::parseDay(bad), qPrintable(bad.toString()));
}

// No application object is created for these tests.
QTEST_APPLESS_MAIN(TestLogbook)
#include "tst_logbook.moc"
