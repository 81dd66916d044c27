// The console's follow-up book: faults opened and closed by the events the Event log records,
// a person's entries between, and all of it there again in the next run.
#include "common/VarnelError.h"
#include "console/Console.h"
#include "modem/SteadyClock.h"
#include "support/ManualClock.h"
#include "support/SiteTables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1710237600; // 12.03.2024 10:00:00
// Two site entries; lamp() and the checks below use indices 0 and 1 only.
const SiteTables kSite{2};

struct ConsoleSite
{
    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    QTemporaryDir home;
    ManualClock clock{kNow};
    SteadyClock steady;
    std::unique_ptr<Console> console;
    QStringList errors;

    ConsoleSite() { kSite.write(QDir(programDir.path())); }
    // Drops the console before the other members go, so nothing it reports while shutting down can
    // reach the already destroyed errors list.
    ~ConsoleSite() { console.reset(); }

    void start()
    {
        // A second call replaces the console with a new one over the same folders, which is how a
        // test gets its next run: the old console is gone before the new one reads the files.
        console.reset();
        Console::Intervals intervals;
        // Hour-long intervals keep the periodic tick, the first backup and the first supervision
        // out of a test that advances the clock only by minutes.
        intervals.systemTickMs = 3600000;
        intervals.firstBackupMs = 3600000;
        intervals.firstSupervisionMs = 3600000;
        console = std::make_unique<Console>(
            Console::Paths{programDir.path(), workingDir.path(), u"varnel"_s, home.path(), false},
            clock, steady, intervals);
        // Every operator report lands in errors; with console.get() as the context, the connection
        // ends when that console is destroyed.
        QObject::connect(&console->operatorChannel(), &OperatorChannel::reported, console.get(),
                         [this](const QString &message) { errors << message; });
        console->start();
    }

    FollowUpFeed &followUp() { return console->followUp(); }

    void lamp(QStringView code, int i)
    {
        // Each event comes a minute after the previous one, so entries get distinct times in
        // order.
        clock.advance(60);
        // Device numbers start at 1, while site table indices start at 0.
        console->eventLog().AddToLog(code, EventDevice{i + 1, kSite.name(i), kSite.phone(i)});
    }

    void byHand(EntryKind kind, const QString &who, const QString &text)
    {
        clock.advance(60);
        const FollowUpBook &book = followUp().book();
        // A hand entry always goes to the most recently opened fault, so at least one fault must
        // already be open.
        followUp().record(book.byHand(kind, book.faults().constLast(), clock.now(), who, text));
    }
};

} // namespace

class TestFollowUpFeed : public QObject
{
    Q_OBJECT

private slots:
    void faultGoesFromFailedTestToClosedAcrossRuns();
    void aDamagedFileIsToldAndKeptAside();
};

void TestFollowUpFeed::faultGoesFromFailedTestToClosedAcrossRuns()
{
    ConsoleSite site;
    site.start();
    site.lamp(u"025", 0);
    site.lamp(u"025", 0); // the same fault still
    // Lamp 1's event opens a second fault, and lamp 0's repeat opened none, which gives two
    // faults.
    site.lamp(u"020", 1);
    const FollowUpBook &book = site.followUp().book();
    QCOMPARE(book.faults().size(), 2);
    const int failed = book.faults().first();
    QCOMPARE(book.openingOf(failed).phone, kSite.phone(0));
    const std::optional<RecordedEvent> logged =
        site.console->eventLog().storedEvent(book.openingOf(failed).logRow);
    QVERIFY(logged);
    QCOMPARE(logged->code, u"025"_s);
    QCOMPARE(logged->device, kSite.name(0));

    site.byHand(EntryKind::Acknowledged, u"Ана"_s, u"техник извикан"_s);
    site.byHand(EntryKind::ActionRecorded, u"Иван"_s, u"сменена батерия"_s);
    // A further acknowledgement with empty text is refused with VarnelError; the next check shows
    // the state is still ActionRecorded.
    QVERIFY_THROWS_EXCEPTION(VarnelError, site.byHand(EntryKind::Acknowledged, u"Петър"_s, {}));
    site.lamp(u"024", 1); // the other lamp's passing test closes nothing of it
    QCOMPARE(book.stateOf(book.faults().constLast()), FaultState::ActionRecorded);
    site.lamp(u"021", 1);
    // Only lamp 0's own event closes the first fault, and the closing entry carries that event's
    // code.
    site.lamp(u"024", 0);
    QCOMPARE(book.stateOf(failed), FaultState::Closed);
    QCOMPARE(book.lastOf(failed).kind, EntryKind::ClosedByEvent);
    QCOMPARE(book.lastOf(failed).code, u"024"_s);
    QCOMPARE(book.stateOf(book.faults().constLast()), FaultState::Closed);
    // A copy is kept so the book read in the next run can be compared entry by entry.
    const QList<FollowUpEntry> written = book.entries();

    // The restart reads the book back from disk; it must match exactly, and neither run may have
    // reported anything.
    site.start();
    QCOMPARE(site.followUp().book().entries(), written);
    QVERIFY2(site.errors.isEmpty(), qPrintable(site.errors.join(u'\n')));
}

void TestFollowUpFeed::aDamagedFileIsToldAndKeptAside()
{
    ConsoleSite site;
    const QString path = site.programDir.filePath(u"FollowUp.bin"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Eight bytes whose header the book refuses; the expected message names 7 as found and 1
        // as expected.
        file.write("VFUP\x07\0\0\0", 8);
    }
    site.start();
    // Exactly one report, naming the version and a "FollowUp.bin.damaged-" name, yet the original
    // file keeps its eight bytes.
    QCOMPARE(site.errors.size(), 1);
    const QString version = VarnelError::format(
        site.console->messages().text(u"lblstrFollowUpVersion"), {u"7"_s, u"1"_s});
    QVERIFY2(site.errors.first().contains(version), qPrintable(site.errors.first()));
    QVERIFY2(site.errors.first().contains(u"FollowUp.bin.damaged-"_s),
             qPrintable(site.errors.first()));
    // Faults are still followed this run; the refused file stays as it was.
    site.lamp(u"025", 0);
    // A fresh, empty book serves this run, so the first event opens its only fault.
    QCOMPARE(site.followUp().book().faults().size(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), 8);
}

QTEST_GUILESS_MAIN(TestFollowUpFeed)
#include "tst_followupfeed.moc"
