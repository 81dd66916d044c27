/*
 * Tests FollowUpRecords, which keeps a FollowUpBook in a file in a data folder: it loads the
 * entries, appends each recorded entry, and reports damage to the operator. Each test gets a fresh
 * folder that also holds three other record files. cleanup checks that their contents are
 * unchanged, so every test also shows that nothing else in the folder was written. The tests cover
 * a reload of what was written, refusal of damaged files with a kept copy, a killed writer losing
 * no returned entry, and the read-only path used for the report.
 */
#include "common/VarnelError.h"
#include "followup/FollowUpFormat.h"
#include "followup/FollowUpRecords.h"
#include "supervision/RecordedEvent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestFollowUpRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entriesComeBackAsRecorded();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void aKillLosesNoRecordedEntry();
    void readingForTheReportWritesNothing();

private:
    // The file lives directly in the folder under the class's fixed name.
    QString path() const { return m_dir->filePath(FollowUpRecords::kFileName.toString()); }
    QByteArray bytes() const;
    void writeBytes(const QByteArray &bytes) const;
    // A file of three entries: a lamp's failed test, acknowledged, and what was done.
    void writeThreeEntries() const;

    // Emplaced in init and reset in cleanup, so each test starts with a new empty folder that is
    // then deleted.
    std::optional<QTemporaryDir> m_dir;
};

namespace {

constexpr qint64 kNow = 1'700'000'000;
// The other records of the data folder, which nothing here may change.
const QStringList kOtherFiles{u"clients.dbt"_s, u"Log.dbt"_s, u"Devices.bin"_s};

// Device row 3 and log row 12; entriesComeBackAsRecorded checks that the log row survives a
// reload.
RecordedEvent failedTest()
{
    return RecordedEvent{kNow, u"025"_s, u"Стълбище"_s, {}, u"0888111111"_s, 3, 12};
}

// Four bytes, low byte first, used to forge record heads and the format number in the damage
// cases.
QByteArray u32(quint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

void TestFollowUpRecords::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    for (const QString &name : kOtherFiles) {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8() + " bytes");
    }
}

// Runs after each test, whatever it did, so a write to any of the other files fails that test.
void TestFollowUpRecords::cleanup()
{
    for (const QString &name : kOtherFiles) {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), name.toUtf8() + " bytes");
    }
    m_dir.reset();
}

// An absent file reads as empty, the same as an empty one.
QByteArray TestFollowUpRecords::bytes() const
{
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestFollowUpRecords::writeBytes(const QByteArray &content) const
{
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Entry 1 opens fault 1 at kNow; entries 2 and 3 are written by hand on fault 1 at kNow + 60 and
// kNow + 120. sync ends the writer before the file is read again.
void TestFollowUpRecords::writeThreeEntries() const
{
    FollowUpRecords records(path());
    QCOMPARE(records.load(kNow), QString());
    records.record(*records.book().openedBy(failedTest()));
    records.record(
        records.book().byHand(EntryKind::Acknowledged, 1, kNow + 60, u"Ана"_s, u"техник"_s));
    records.record(records.book().byHand(EntryKind::ActionRecorded, 1, kNow + 120, u"Иван"_s,
                                         u"сменена батерия"_s));
    records.sync();
}

void TestFollowUpRecords::entriesComeBackAsRecorded()
{
    writeThreeEntries();
    FollowUpRecords records(path());
    QCOMPARE(records.load(kNow), QString());
    QCOMPARE(records.book().entries().size(), 3);
    const FollowUpEntry &action = records.book().entries().at(2);
    QCOMPARE(action.kind, EntryKind::ActionRecorded);
    QCOMPARE(action.who, u"Иван"_s);
    QCOMPARE(action.text, u"сменена батерия"_s);
    // Phone and device are copied into every entry of the fault, not only the opening.
    QCOMPARE(action.phone, u"0888111111"_s);
    QCOMPARE(action.device, u"Стълбище"_s);
    QCOMPARE(records.book().openingOf(1).logRow, 12);
    QCOMPARE(records.book().stateOf(1), FaultState::ActionRecorded);

    // Appending goes on after what was read, and a refused entry changes nothing.
    RecordedEvent passed = failedTest();
    passed.code = u"024"_s;
    // The passing test closes fault 1 and appends after the three entries that were read.
    records.record(records.book().closedBy(passed).constFirst());
    const QByteArray before = bytes();
    // Fault 1 is closed, so the entry is refused by throwing, and the byte comparison shows
    // nothing was appended.
    QVERIFY_THROWS_EXCEPTION(VarnelError,
                             records.record(records.book().byHand(EntryKind::ActionRecorded, 1,
                                                                  kNow, u"Иван"_s, u"още една"_s)));
    QCOMPARE(bytes(), before);
    QCOMPARE(FollowUpRecords::read(path()).stateOf(1), FaultState::Closed);
    // One new file in the folder: the follow-up file itself, with nothing left over beside it.
    QCOMPARE(namesIn(m_dir->path()).size(), kOtherFiles.size() + 1);
}

void TestFollowUpRecords::damagedFilesAreRefused_data()
{
    QTest::addColumn<std::function<QByteArray(QByteArray)>>("damage");
    QTest::addColumn<QString>("message"); // a part of what the operator is told
    QTest::addColumn<int>("entries");     // those kept; none when the file is refused

    using Damage = std::function<QByteArray(QByteArray)>;
    const QString torn = u"was cut short"_s;
    QTest::newRow("a torn last record")
        << Damage([](QByteArray b) { return b.chopped(5); }) << torn << 2;
    QTest::newRow("a torn record head")
        << Damage([](QByteArray b) { return b + u32(40).left(3); }) << torn << 3;
    // The first four bytes after the header hold the first record's length, so header + record
    // head + that length is where record 2 starts. The flip lands 2 bytes into its body. Damage
    // inside an intact record refuses the whole file, unlike a torn tail.
    QTest::newRow("a flipped byte in the middle record") << Damage([](QByteArray b) {
        const qsizetype second =
            FollowUpFormat::kHeaderSize + FollowUpFormat::kRecordHead +
            qFromLittleEndian<quint32>(b.constData() + FollowUpFormat::kHeaderSize);
        b[second + FollowUpFormat::kRecordHead + 2] ^= 0x10;
        return b;
    }) << u"Record 2 (byte"_s << 0;
    QTest::newRow("a flipped byte in the last record") << Damage([](QByteArray b) {
        b[b.size() - 1] ^= 0x01;
        return b;
    }) << u"Record 3 (byte"_s << 0;
    // The format number sits at bytes 4 to 7, after the four-byte mark checked in the next row.
    QTest::newRow("a newer format") << Damage([](QByteArray b) { return b.replace(4, 4, u32(2)); })
                                    << u"It is of format 2; this program reads format 1."_s << 0;
    QTest::newRow("another file's header")
        << Damage([](QByteArray b) { return b.replace(0, 4, "VJNL"); })
        << u"It is not a follow-up file."_s << 0;
    QTest::newRow("an empty file")
        << Damage([](QByteArray) { return QByteArray(); }) << u"It is not a follow-up file."_s << 0;
    // The head claims 1048576 bytes with only 64 after it. A torn tail would be cut back to 3
    // entries, but this is refused as damage to record 4.
    QTest::newRow("an oversized record")
        << Damage([](QByteArray b) { return b + u32(1 << 20) + u32(0) + QByteArray(64, 'x'); })
        << u"Record 4 (byte"_s << 0;
    // The record is whole, but fault 1 already has an action, so a second acknowledgement breaks
    // the book's rules and the file is refused.
    QTest::newRow("an intact record breaking the rules") << Damage([](QByteArray b) {
        FollowUpEntry twice;
        twice.id = 4;
        twice.fault = 1;
        twice.kind = EntryKind::Acknowledged;
        twice.time = kNow + 180;
        twice.who = u"Петър"_s;
        twice.phone = u"0888111111"_s;
        return b + FollowUpFormat::recordOf(twice);
    }) << u"Record 4: Fault 1 is not open"_s << 0;
}

void TestFollowUpRecords::damagedFilesAreRefused()
{
    QFETCH(std::function<QByteArray(QByteArray)>, damage);
    QFETCH(QString, message);
    QFETCH(int, entries);

    writeThreeEntries();
    const QByteArray damaged = damage(bytes());
    writeBytes(damaged);

    FollowUpRecords records(path());
    // The message must name the file and the saved copy, as well as the kind of damage.
    const QString told = records.load(kNow);
    QVERIFY2(told.contains(message), qPrintable(told));
    QVERIFY2(told.contains(path()), qPrintable(told));
    QCOMPARE(records.book().entries().size(), entries);

    // The file as it was is kept aside whatever happens to it next.
    const QStringList copies =
        QDir(m_dir->path()).entryList({FollowUpRecords::kFileName.toString() + u".damaged-*"_s});
    QCOMPARE(copies.size(), 1);
    QFile copy(m_dir->filePath(copies.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), damaged);
    QVERIFY2(told.contains(copy.fileName()), qPrintable(told));

    // A refused file is never written; one cut back to its intact records goes on readably.
    RecordedEvent lowBattery = failedTest();
    lowBattery.code = u"020"_s;
    records.record(*records.book().openedBy(lowBattery));
    QCOMPARE(records.book().entries().size(), entries + 1);
    // A refused file is left as it was. The new entry is kept only in memory, and isWritten
    // reports that.
    if (entries == 0) {
        QVERIFY(!records.isWritten());
        QCOMPARE(bytes(), damaged);
        return;
    }
    // For a torn file, the tail must have been cut away before appending, or the new record would
    // follow the broken bytes.
    FollowUpRecords again(path());
    QCOMPARE(again.load(kNow), QString());
    QCOMPARE(again.book().entries(), records.book().entries());
}

void TestFollowUpRecords::aKillLosesNoRecordedEntry()
{
    // A child records entries without ever syncing and tells after each one that it returned;
    // it is killed in the middle of that. Every entry it told of must be in the file.
    int pipeEnds[2];
    // The child writes the number of each lamp through the pipe once record has returned, with no
    // sync in between.
    QCOMPARE(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        FollowUpRecords records(path());
        records.load(kNow);
        for (int lamp = 1;; ++lamp) {
            RecordedEvent event = failedTest();
            // Lamp n gets the phone "0888" followed by 100000 + n, so lamp 1 is 0888100001.
            event.phone = u"0888"_s + QString::number(100000 + lamp);
            records.record(*records.book().openedBy(event));
            if (::write(pipeEnds[1], &lamp, sizeof lamp) != sizeof lamp)
                ::_exit(1);
        }
    }
    ::close(pipeEnds[1]);
    int told = 0;
    // Reads until the child has told of lamp 300 or more; told then holds the highest lamp it
    // confirmed.
    while (told < 300) {
        QCOMPARE(::read(pipeEnds[0], &told, sizeof told), qint64(sizeof told));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    ::close(pipeEnds[0]);

    FollowUpRecords records(path());
    const QString message = records.load(kNow);
    // The kill may land inside a write, so a torn tail is allowed, but no other complaint.
    QVERIFY2(message.isEmpty() || message.contains(u"was cut short"_s), qPrintable(message));
    QVERIFY(records.isWritten());
    // Entry i must belong to lamp i + 1, so every confirmed entry is present and in order.
    QVERIFY(records.book().entries().size() >= told);
    for (int i = 0; i < told; ++i)
        QCOMPARE(records.book().entries().at(i).phone, u"0888"_s + QString::number(100001 + i));
}

void TestFollowUpRecords::readingForTheReportWritesNothing()
{
    // Reading a missing file gives an empty book and does not create the file.
    QCOMPARE(FollowUpRecords::read(path()).entries().size(), 0);
    QVERIFY(!QFile::exists(path()));
    writeThreeEntries();
    const QByteArray torn = bytes().chopped(3);
    writeBytes(torn);
    // The tool reads what stands and leaves the file and the folder as they were.
    QCOMPARE(FollowUpRecords::read(path()).entries().size(), 2);
    // Six bytes are too short to be taken as a follow-up file at all. read throws instead of
    // returning what it can.
    writeBytes(torn.first(6));
    try {
        FollowUpRecords::read(path());
        QFAIL("a damaged file was read");
    } catch (const VarnelError &error) {
        QVERIFY2(error.message().contains(u"It is not a follow-up file."_s),
                 qPrintable(error.message()));
    }
    QCOMPARE(bytes(), torn.first(6));
    // Unlike load, read leaves no damaged copy, so the folder still holds only the one extra file.
    QCOMPARE(namesIn(m_dir->path()).size(), kOtherFiles.size() + 1);
}

QTEST_GUILESS_MAIN(TestFollowUpRecords)
#include "tst_followuprecords.moc"
