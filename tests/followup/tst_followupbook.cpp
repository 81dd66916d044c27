/*
 * Tests FollowUpBook, which opens faults from recorded events, ends them by events, by hand or by
 * the controller's link coming back, and keeps every change as a new entry. Play turns a list of
 * short step strings into book calls and asks refusal before each add, so refused steps are
 * counted and not added. The data-driven test compares, after all steps: which steps were refused,
 * how many faults and entries there are, the last fault's state, and the text of its last entry
 * that is not superseded. The last test checks the fields a closing entry takes from its event and
 * from the fault's opening.
 */
#include "followup/FollowUpBook.h"
#include "supervision/RecordedEvent.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFollowUpBook : public QObject
{
    Q_OBJECT

private slots:
    void statesAndSupersession_data();
    void statesAndSupersession();
    void closingEventNamesTheEventThatClosedIt();
};

namespace {

// Two lamps of one name, told apart by their phones.
const RecordedEvent kLampA{0, {}, u"Стълбище"_s, {}, u"0888111111"_s, 3, 0};
// Same name as lamp A but another phone and device row, so a fault of one must not be taken for a
// fault of the other.
const RecordedEvent kLampB{0, {}, u"Стълбище"_s, {}, u"0888222222"_s, 4, 0};

// Gives the state names used in the data table; Closed leaves the switch and takes the final
// return.
QString nameOf(FaultState state)
{
    switch (state) {
    case FaultState::Open:
        return u"open"_s;
    case FaultState::Acknowledged:
        return u"acknowledged"_s;
    case FaultState::ActionRecorded:
        return u"action"_s;
    case FaultState::Closed:
        break;
    }
    return u"closed"_s;
}

// Plays the steps on a book the way the console and a person would write them, each a minute
// after the one before: an event code for lamp A ("025", "024@B" for lamp B, "025@none" for no
// device), "lost"/"back" for the controller's link, "ack|act|close:<name>:<text>" for a person's
// entry on the last fault, "fix:<entry>:<name>:<text>" for a correction.
struct Play
{
    FollowUpBook book;
    // Holds step indexes, not entry ids; a step whose entries were refused more than once would
    // appear more than once.
    QList<int> refused; // the steps whose entry the book refused
    // Raised by 60 before each step, so the first step is written at 1'700'000'060.
    qint64 time = 1'700'000'000;

    // Asks refusal first and adds only on an empty answer, so a refused entry never reaches the
    // book.
    void keep(const QList<FollowUpEntry> &entries, int step)
    {
        for (const FollowUpEntry &entry : entries) {
            if (!book.refusal(entry).isEmpty()) {
                refused.append(step);
                continue;
            }
            book.add(entry);
        }
    }

    // Example: "fix:2:Ана:y" splits into four parts, giving entry 2, who "Ана" and text "y". For
    // "025", value(-1) gives an empty who and the text is "025", but neither is used on that path.
    void step(const QString &command, int index)
    {
        time += 60;
        const QStringList parts = command.split(u':');
        // With no fault yet, hand entries name fault 0, which the book is expected to refuse.
        const int lastFault = book.faults().isEmpty() ? 0 : book.faults().constLast();
        const QString who = parts.value(parts.size() - 2);
        const QString text = parts.constLast();
        if (parts.first() == u"ack"_s)
            return keep({book.byHand(EntryKind::Acknowledged, lastFault, time, who, text)}, index);
        if (parts.first() == u"act"_s)
            return keep({book.byHand(EntryKind::ActionRecorded, lastFault, time, who, text)},
                        index);
        if (parts.first() == u"close"_s)
            return keep({book.byHand(EntryKind::ClosedByHand, lastFault, time, who, text)}, index);
        if (parts.first() == u"fix"_s)
            return keep({book.correcting(parts.at(1).toInt(), time, who, text)}, index);
        // linkLost is called twice with the same time, once to test and once to take the entry, so
        // both calls must give the same answer.
        if (command == u"lost"_s)
            return keep(book.linkLost(time) ? QList{*book.linkLost(time)} : QList<FollowUpEntry>{},
                        index);
        if (command == u"back"_s)
            return keep(book.linkBack(time), index);
        // "024@B" picks lamp B, "025@none" a default event with no device, and a plain "025" has
        // no second part and so picks lamp A.
        const QStringList codeAndLamp = command.split(u'@');
        RecordedEvent event = codeAndLamp.value(1) == u"B"_s ? kLampB : kLampA;
        if (codeAndLamp.value(1) == u"none"_s)
            event = RecordedEvent{};
        event.code = codeAndLamp.first();
        event.time = time;
        // Closing is asked before opening, so an event's closing entries come before any fault it
        // opens.
        keep(book.closedBy(event), index);
        if (const std::optional<FollowUpEntry> opened = book.openedBy(event))
            keep({*opened}, index);
    }
};

} // namespace

// Entries are numbered from 1 in the order they were added. "fix:2" names the second entry, and
// hand entries go to the last fault.
void TestFollowUpBook::statesAndSupersession_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<int>("faults");
    QTest::addColumn<QString>("state");    // of the last fault
    QTest::addColumn<QString>("lastText"); // its last entry not superseded
    QTest::addColumn<int>("entries");

    QTest::newRow("a failed test opens a fault")
        << QStringList{u"025"_s} << QList<int>{} << 1 << u"open"_s << QString() << 1;
    QTest::newRow("a low battery opens a fault")
        << QStringList{u"020"_s} << QList<int>{} << 1 << u"open"_s << QString() << 1;
    QTest::newRow("failing again while open is the same fault")
        << QStringList{u"025"_s, u"025"_s} << QList<int>{} << 1 << u"open"_s << QString() << 1;
    QTest::newRow("a lamp of the same name is another fault")
        << QStringList{u"025"_s, u"025@B"_s} << QList<int>{} << 2 << u"open"_s << QString() << 2;
    QTest::newRow("an event of no device opens nothing")
        << QStringList{u"025@none"_s, u"020@none"_s} << QList<int>{} << 0 << QString() << QString()
        << 0;
    QTest::newRow("acknowledged, action, closed by the next passing test")
        << QStringList{u"025"_s, u"ack:Ана:техник извикан"_s, u"act:Ана:сменена батерия"_s,
                       u"024"_s}
        << QList<int>{} << 1 << u"closed"_s << QString() << 4;
    QTest::newRow("an action without acknowledging first")
        << QStringList{u"025"_s, u"act:Иван:сменена лампа"_s} << QList<int>{} << 1 << u"action"_s
        << u"сменена лампа"_s << 2;
    QTest::newRow("a battery restored closes the low battery")
        << QStringList{u"020"_s, u"021"_s} << QList<int>{} << 1 << u"closed"_s << QString() << 2;
    QTest::newRow("a battery restored leaves a failed test open")
        << QStringList{u"025"_s, u"021"_s} << QList<int>{} << 1 << u"open"_s << QString() << 1;
    QTest::newRow("a passing test of the other lamp leaves it open")
        << QStringList{u"025"_s, u"024@B"_s} << QList<int>{} << 1 << u"open"_s << QString() << 1;
    QTest::newRow("a failure after closing opens a new fault")
        << QStringList{u"025"_s, u"024"_s, u"025"_s} << QList<int>{} << 2 << u"open"_s << QString()
        << 3;
    QTest::newRow("closed by hand with the reason")
        << QStringList{u"025"_s, u"close:Иван:лампата е демонтирана"_s} << QList<int>{} << 1
        << u"closed"_s << u"лампата е демонтирана"_s << 2;
    QTest::newRow("closing by hand needs a reason")
        << QStringList{u"025"_s, u"close:Иван: "_s} << QList<int>{1} << 1 << u"open"_s << QString()
        << 1;
    QTest::newRow("acknowledging needs a name")
        << QStringList{u"025"_s, u"ack: :техник извикан"_s} << QList<int>{1} << 1 << u"open"_s
        << QString() << 1;
    QTest::newRow("an action needs what was done")
        << QStringList{u"025"_s, u"act:Иван:"_s} << QList<int>{1} << 1 << u"open"_s << QString()
        << 1;
    QTest::newRow("acknowledged once; a second is a correction")
        << QStringList{u"025"_s, u"ack:Ана:x"_s, u"ack:Иван:y"_s} << QList<int>{2} << 1
        << u"acknowledged"_s << u"x"_s << 2;
    QTest::newRow("no acknowledging after an action")
        << QStringList{u"025"_s, u"act:Ана:x"_s, u"ack:Иван:y"_s} << QList<int>{2} << 1
        << u"action"_s << u"x"_s << 2;
    // Step 0 opens fault 1 and step 1 closes it. Steps 2 and 3 are refused, and step 4 finds
    // nothing open to close, so 2 entries remain.
    QTest::newRow("nothing follows a closed fault")
        << QStringList{u"025"_s, u"024"_s, u"act:Ана:x"_s, u"close:Ана:y"_s, u"024"_s}
        << QList<int>{2, 3} << 1 << u"closed"_s << QString() << 2;
    QTest::newRow("a correction supersedes the note and keeps the state")
        << QStringList{u"025"_s, u"ack:Ана:техник"_s, u"fix:2:Ана:техник извикан"_s} << QList<int>{}
        << 1 << u"acknowledged"_s << u"техник извикан"_s << 3;
    QTest::newRow("a correction of a closed fault's action keeps it closed")
        << QStringList{u"025"_s, u"act:Ана:x"_s, u"024"_s, u"fix:2:Ана:сменена батерия"_s}
        << QList<int>{} << 1 << u"closed"_s << u"сменена батерия"_s << 4;
    // Step 2 adds entry 3, which supersedes entry 2. Step 3 tries to correct entry 2 again and is
    // refused. Step 4 corrects entry 3 and adds entry 4 with "w".
    QTest::newRow("only the latest version is corrected")
        << QStringList{u"025"_s, u"ack:Ана:x"_s, u"fix:2:Ана:y"_s, u"fix:2:Ана:z"_s,
                       u"fix:3:Ана:w"_s}
        << QList<int>{3} << 1 << u"acknowledged"_s << u"w"_s << 4;
    // Entry 1 is the opening and entry 2 the closing by event; neither was written by a person, so
    // both corrections are refused.
    QTest::newRow("the console's own entries are not corrected")
        << QStringList{u"025"_s, u"024"_s, u"fix:1:Ана:x"_s, u"fix:2:Ана:x"_s} << QList<int>{2, 3}
        << 1 << u"closed"_s << QString() << 2;
    QTest::newRow("no correction of what does not exist")
        << QStringList{u"025"_s, u"fix:7:Ана:x"_s} << QList<int>{1} << 1 << u"open"_s << QString()
        << 1;
    // The second "lost" gives no entry while the link is still lost, and the second "back" finds
    // nothing to close. That leaves the lost and back entries of one fault.
    QTest::newRow("the link lost once until it is back")
        << QStringList{u"lost"_s, u"lost"_s, u"back"_s, u"back"_s} << QList<int>{} << 1
        << u"closed"_s << QString() << 2;
    QTest::newRow("the link lost again is a new fault")
        << QStringList{u"lost"_s, u"back"_s, u"lost"_s, u"ack:Иван:рестартиран"_s} << QList<int>{}
        << 2 << u"acknowledged"_s << u"рестартиран"_s << 4;
}

void TestFollowUpBook::statesAndSupersession()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, refused);
    QFETCH(int, faults);
    QFETCH(QString, state);
    QFETCH(QString, lastText);
    QFETCH(int, entries);

    Play play;
    for (int i = 0; i < steps.size(); ++i)
        play.step(steps.at(i), i);

    QCOMPARE(play.refused, refused);
    QCOMPARE(play.book.faults().size(), faults);
    QCOMPARE(play.book.entries().size(), entries);
    if (faults == 0)
        return;
    // Only the most recent fault is checked; earlier ones count only through faults and entries.
    const int last = play.book.faults().constLast();
    QCOMPARE(nameOf(play.book.stateOf(last)), state);
    // When the last entry is the opening or a closing by event, its text is empty, which matches
    // QString() in the table.
    const FollowUpEntry &lastEntry = play.book.lastOf(last);
    QCOMPARE(lastEntry.text, lastText);
    QVERIFY(!play.book.isSuperseded(lastEntry.id));
    // Nothing was edited in place: every entry keeps the id of its place.
    for (int i = 0; i < play.book.entries().size(); ++i)
        QCOMPARE(play.book.entries().at(i).id, i + 1);
}

// The opening's log row 41 must not carry over: the closing entry takes row 57, code and time from
// the event that closed the fault.
void TestFollowUpBook::closingEventNamesTheEventThatClosedIt()
{
    FollowUpBook book;
    RecordedEvent failed = kLampA;
    failed.code = u"025"_s;
    failed.time = 1000;
    failed.logRow = 41;
    book.add(*book.openedBy(failed));
    RecordedEvent passed = kLampA;
    passed.code = u"024"_s;
    passed.time = 2000;
    passed.logRow = 57;
    const QList<FollowUpEntry> closing = book.closedBy(passed);
    QCOMPARE(closing.size(), 1);
    const FollowUpEntry &closed = closing.first();
    QCOMPARE(book.refusal(closed), QString());
    QCOMPARE(closed.kind, EntryKind::ClosedByEvent);
    // Faults are numbered from 1, so the only fault in this book is 1.
    QCOMPARE(closed.fault, 1);
    QCOMPARE(closed.code, u"024"_s);
    QCOMPARE(closed.logRow, 57);
    QCOMPARE(closed.time, 2000);
    // The fault's device travels with every entry, as it was when the fault opened.
    QCOMPARE(closed.phone, kLampA.phone);
    QCOMPARE(closed.device, kLampA.device);
    QCOMPARE(closed.deviceRow, kLampA.deviceRow);
    // The cause checked is the one fixed when the fault opened with 025.
    QCOMPARE(closed.cause, FaultCause::CommFailure);
}

QTEST_GUILESS_MAIN(TestFollowUpBook)
#include "tst_followupbook.moc"
