/*
 * Tests SettingsFile against a real INI file in a temporary folder, with a ManualClock held at
 * kNow so every schedule decision can be repeated. Each test writes raw CRLF bytes with writeFile,
 * runs ReadParams or SaveParams, then checks the Settings fields and, through contents(), the
 * exact bytes left on disk. The cases cover defaults and clamping on read, the last and next test
 * times with the Schedule verdict that found() reports, the key order of a save, failed writes, a
 * site name in the code page, and a file too large or unreadable being moved aside. init() clears
 * the file and every moved-aside copy first, so each case starts from an empty folder.
 */
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "config/IniFile.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1700000000; // 14.11.2023 22:13:20
constexpr qint64 kDay = 86400;

} // namespace

// Registers the Schedule enum with the meta-type system; without it, addColumn<Schedule> and
// QFETCH in the testTimes rows would not compile.
Q_DECLARE_METATYPE(SettingsFile::Schedule)

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void noFileGivesDefaultsAndWritesOnlyNextAlarm();
    void readValues_data();
    void readValues();
    void testTimes_data();
    void testTimes();
    void saveWritesNineKeysInOrder();
    void outOfRangeSpinValueIsSavedAtItsBound();
    void unwritableFileStopsWithFullPath();
    void fileNameFollowsExecutable();
    void siteNameIsReadSavedAndCleared();
    void unusableFileIsKeptAsideAndWhatCouldBeReadKept_data();
    void unusableFileIsKeptAsideAndWhatCouldBeReadKept();
    void largeFileWithinTheBoundIsReadAsItIs();

private:
    void writeFile(const QByteArray &content);
    QByteArray contents() const;

    QTemporaryDir m_dir;
    QString m_fileName;
    // Never advanced in this file, so "now" is kNow throughout, and the moved-aside name built
    // from UnixTime::fileStamp(kNow) matches the one SettingsFile makes.
    ManualClock m_clock{kNow};
};

// QTest runs this before each test function and before each data row, so a file left by one row
// cannot feed the next.
void TestSettingsFile::init()
{
    m_fileName = m_dir.filePath(u"varnel.ini"_s);
    QFile::remove(m_fileName);
    // A moved-aside copy is a file when the content was too large, but a folder when a folder
    // stood in the file's place, so both a recursive folder removal and a file removal are tried;
    // each does nothing to the other kind.
    for (const QString &aside :
         QDir(m_dir.path())
             .entryList({u"varnel.ini.damaged-*"_s}, QDir::AllEntries | QDir::Hidden)) {
        QDir(m_dir.filePath(aside)).removeRecursively();
        QFile::remove(m_dir.filePath(aside));
    }
}

// QVERIFY and QCOMPARE here return from this helper only; the test that called it goes on after a
// failed write, with the failure already recorded.
void TestSettingsFile::writeFile(const QByteArray &content)
{
    QFile file(m_fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Gives an empty array when the file does not exist, so a test that expects no file compares
// against an empty array.
QByteArray TestSettingsFile::contents() const
{
    QFile file(m_fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// With no file, every value is its default and the schedule counts as never set: next moves to
// kNow + 100 and last to three days back (259200 = 3 × 86400), yet only NextAlarm reaches the file
// at once.
void TestSettingsFile::noFileGivesDefaultsAndWritesOnlyNextAlarm()
{
    Settings settings;
    SettingsFile(m_fileName, m_clock).ReadParams(settings);

    QCOMPARE(settings.comNumber, quint16(0));
    QCOMPARE(settings.language, false);
    QCOMPARE(settings.supervision, true);
    QCOMPARE(settings.supervisionTime(), 10.0);
    QCOMPARE(settings.backup, true);
    QCOMPARE(settings.backupDays(), 1.0);
    QCOMPARE(settings.nextAlarm, kNow + 100);
    QCOMPARE(settings.lastAlarm, kNow - 259200);
    QCOMPARE(contents(), QByteArray("[Settings]\r\nNextAlarm=1700000100\r\n"));
}

void TestSettingsFile::readValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("comNumber");
    QTest::addColumn<bool>("language");
    QTest::addColumn<bool>("supervision");
    QTest::addColumn<double>("supervisionTime");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<double>("backupDays");

    // COMIndex=0 in [Settings] does not feed comNumber: the port number comes from [Port] COM
    // alone, 3 here.
    QTest::newRow("every key")
        << QByteArray("[Port]\r\nCOM=3\r\n[Lang]\r\nLang=1\r\n[Settings]\r\nCOMIndex=0\r\n"
                      "Supervision=0\r\nBackup=0\r\nBackupTime=4\r\nSupervisionTime=25\r\n")
        << 3 << true << false << 25.0 << false << 4.0;
    // Section and key names match regardless of case: "[port]" and "com" still give 4.
    QTest::newRow("lower-case port section and key")
        << QByteArray("[port]\r\ncom=4\r\n") << 4 << false << true << 10.0 << true << 1.0;
    // The value is parsed as an integer that may carry a 0x prefix, so "0x0" reads as zero and
    // turns supervision off.
    QTest::newRow("hexadecimal zero is false") << QByteArray("[Settings]\r\nSupervision=0x0\r\n")
                                               << 0 << false << false << 10.0 << true << 1.0;
    // A non-numeric value is not read as a yes/no word; both keys keep their default, true.
    QTest::newRow("a word gives the default")
        << QByteArray("[Settings]\r\nSupervision=yes\r\nBackup=no\r\n") << 0 << false << true
        << 10.0 << true << 1.0;
    // Spin values are clamped, not rejected: 400 becomes 300 and 11 becomes 10, the tops of their
    // ranges.
    QTest::newRow("spin values above their range")
        << QByteArray("[Settings]\r\nSupervisionTime=400\r\nBackupTime=11\r\n") << 0 << false
        << true << 300.0 << true << 10.0;
    // The bottoms of the ranges: 5 is raised to 10 and 0 to 1, the same values a missing key
    // gives.
    QTest::newRow("spin values below their range")
        << QByteArray("[Settings]\r\nSupervisionTime=5\r\nBackupTime=0\r\n") << 0 << false << true
        << 10.0 << true << 1.0;
    // 65537 is past the quint16 range; it gives 0 rather than wrapping round to 1.
    QTest::newRow("port number past the largest names no port")
        << QByteArray("[Port]\r\nCOM=65537\r\n") << 0 << false << true << 10.0 << true << 1.0;
    QTest::newRow("negative port number names no port")
        << QByteArray("[Port]\r\nCOM=-5\r\n") << 0 << false << true << 10.0 << true << 1.0;
    QTest::newRow("largest port number")
        << QByteArray("[Port]\r\nCOM=65535\r\n") << 65535 << false << true << 10.0 << true << 1.0;
    // The explicit length of 24 keeps the zero bytes that the plain const char * form would stop
    // at; nothing in these bytes yields a value, so every field stays at its default.
    QTest::newRow("garbage file") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00[[[=]]]\r\nCOM=\xff\r\n",
                                                24)
                                  << 0 << false << true << 10.0 << true << 1.0;
}

void TestSettingsFile::readValues()
{
    QFETCH(QByteArray, content);
    QFETCH(int, comNumber);
    QFETCH(bool, language);
    QFETCH(bool, supervision);
    QFETCH(double, supervisionTime);
    QFETCH(bool, backup);
    QFETCH(double, backupDays);

    writeFile(content);
    Settings settings;
    SettingsFile(m_fileName, m_clock).ReadParams(settings);
    QCOMPARE(settings.comNumber, quint16(comNumber));
    QCOMPARE(settings.language, language);
    QCOMPARE(settings.supervision, supervision);
    QCOMPARE(settings.supervisionTime(), supervisionTime);
    QCOMPARE(settings.backup, backup);
    QCOMPARE(settings.backupDays(), backupDays);
}

// Each row writes LastAlarm and NextAlarm, then expects the times ReadParams leaves in Settings
// and the verdict found() reports. firstLast and firstNext are the times a first start gets, so a
// row that expects them has been rescheduled.
void TestSettingsFile::testTimes_data()
{
    using Schedule = SettingsFile::Schedule;
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("next");
    QTest::addColumn<qint64>("expectedLast");
    QTest::addColumn<qint64>("expectedNext");
    QTest::addColumn<Schedule>("found");

    const qint64 firstLast = kNow - 259200;
    const qint64 firstNext = kNow + 100;
    // Next equal to now is not yet missed; only a next strictly before now, as in the following
    // row, is.
    QTest::newRow("next is now") << kNow - kDay << kNow << kNow - kDay << kNow << Schedule::Kept;
    QTest::newRow("next one second ago")
        << kNow - kDay << kNow - 1 << firstLast << firstNext << Schedule::Missed;
    QTest::newRow("next never set")
        << qint64(0) << qint64(0) << firstLast << firstNext << Schedule::Missed;
    // Last at now - 2 days and next at now + 2 days lie four days apart; next is cut to last + 3
    // days = now + 1 day, and the verdict is still Kept.
    QTest::newRow("four days apart, brought to three")
        << kNow - 2 * kDay << kNow + 2 * kDay << kNow - 2 * kDay << kNow + kDay << Schedule::Kept;
    QTest::newRow("exactly three days apart")
        << kNow - kDay << kNow + 2 * kDay << kNow - kDay << kNow + 2 * kDay << Schedule::Kept;
    QTest::newRow("negative 32-bit next is in the past")
        << qint64(0) << qint64(-5) << firstLast << firstNext << Schedule::Missed;
    // Beyond what a right clock allows: as on a first start.
    QTest::newRow("next exactly three days ahead")
        << kNow << kNow + 3 * kDay << kNow << kNow + 3 * kDay << Schedule::Kept;
    // Next may lie at most three days past now: one second more and the whole schedule is
    // distrusted and replaced by first-start times.
    QTest::newRow("next three days and a second ahead")
        << kNow << kNow + 3 * kDay + 1 << firstLast << firstNext << Schedule::ClockWrong;
    QTest::newRow("next five days ahead, last a day ago")
        << kNow - kDay << kNow + 5 * kDay << firstLast << firstNext << Schedule::ClockWrong;
    // Last may lie at most one day past now; the next row, one second beyond that, is ClockWrong.
    QTest::newRow("last a day ahead")
        << kNow + kDay << kNow + 2 * kDay << kNow + kDay << kNow + 2 * kDay << Schedule::Kept;
    QTest::newRow("last a day and a second ahead")
        << kNow + kDay + 1 << kNow + 2 * kDay << firstLast << firstNext << Schedule::ClockWrong;
    QTest::newRow("a test five years ahead") << kNow + 1826 * kDay << kNow + 1829 * kDay
                                             << firstLast << firstNext << Schedule::ClockWrong;
}

void TestSettingsFile::testTimes()
{
    QFETCH(qint64, last);
    QFETCH(qint64, next);
    QFETCH(qint64, expectedLast);
    QFETCH(qint64, expectedNext);
    QFETCH(SettingsFile::Schedule, found);

    const QByteArray before =
        u"[Settings]\r\nLastAlarm=%1\r\nNextAlarm=%2\r\n"_s.arg(last).arg(next).toLatin1();
    writeFile(before);
    Settings settings;
    // Held in a variable so found() can be asked after ReadParams has run.
    SettingsFile file(m_fileName, m_clock);
    file.ReadParams(settings);
    QCOMPARE(settings.lastAlarm, expectedLast);
    QCOMPARE(settings.nextAlarm, expectedNext);
    // found() holds the times as they stood in the file, before any change, which is why the last
    // two checks compare with the written values.
    QCOMPARE(file.found().schedule, found);
    QCOMPARE(file.found().lastAlarm, last);
    QCOMPARE(file.found().nextAlarm, next);

    // A missed test writes only "NextAlarm" at once, "LastAlarm" waits for the next full save;
    // a last test in the future is not left in the file.
    const qint64 writtenLast = found == SettingsFile::Schedule::ClockWrong ? expectedLast : last;
    // A Kept verdict leaves the file byte for byte even where Settings changed: in the four-days
    // row next is shortened in memory only.
    const QByteArray expectedFile =
        found != SettingsFile::Schedule::Kept
            ? u"[Settings]\r\nLastAlarm=%1\r\nNextAlarm=%2\r\n"_s.arg(writtenLast)
                  .arg(expectedNext)
                  .toLatin1()
            : before;
    QCOMPARE(contents(), expectedFile);
}

void TestSettingsFile::saveWritesNineKeysInOrder()
{
    Settings settings;
    settings.comNumber = 3;
    settings.language = true;
    settings.supervision = false;
    settings.backup = true;
    // Spin values are saved as whole numbers with the fraction dropped, not rounded: 2.7 is
    // written as 2 and 25.9 as 25.
    settings.setBackupDays(2.7);
    settings.setSupervisionTime(25.9);
    settings.lastAlarm = -1;
    settings.nextAlarm = (qint64(1) << 31) + 5; // beyond 32 bits: stored as its 32-bit value
    settings.setPortList({u"A (COM1)"_s, u"B (COM3)"_s});
    // Set after the port list, so index 1 is in range and is saved as COMIndex=1.
    settings.setComIndex(1);

    SettingsFile(m_fileName, m_clock).SaveParams(settings);
    // Port, Lang and Settings in that order, nine keys in all; 2^31 + 5 = 2147483653, less 2^32,
    // gives the -2147483643 shown.
    QCOMPARE(contents(), QByteArray("[Port]\r\nCOM=3\r\n"
                                    "[Lang]\r\nLang=1\r\n"
                                    "[Settings]\r\nCOMIndex=1\r\nSupervision=0\r\nBackup=1\r\n"
                                    "BackupTime=2\r\nSupervisionTime=25\r\n"
                                    "LastAlarm=-1\r\nNextAlarm=-2147483643\r\n"));
}

void TestSettingsFile::outOfRangeSpinValueIsSavedAtItsBound()
{
    // LastAlarm and NextAlarm are kNow - 1 day and kNow + 1 day, so the schedule is Kept and the
    // read writes nothing; only the save changes the file.
    writeFile("[Settings]\r\nSupervisionTime=400\r\nLastAlarm=1699913600\r\n"
              "NextAlarm=1700086400\r\nOwn=kept\r\n");
    SettingsFile file(m_fileName, m_clock);
    Settings settings;
    file.ReadParams(settings);
    QCOMPARE(settings.supervisionTime(), 300.0);
    file.SaveParams(settings);

    // Keys keep their lines, new ones join their section, unknown ones stay; the port list is
    // empty at start-up, so the stored selection comes back as none.
    QCOMPARE(contents(), QByteArray("[Settings]\r\nSupervisionTime=300\r\nLastAlarm=1699913600\r\n"
                                    "NextAlarm=1700086400\r\nOwn=kept\r\nCOMIndex=-1\r\n"
                                    "Supervision=1\r\nBackup=1\r\nBackupTime=1\r\n"
                                    "[Port]\r\nCOM=0\r\n[Lang]\r\nLang=0\r\n"));
}

void TestSettingsFile::unwritableFileStopsWithFullPath()
{
    // A plain file named "blocker" stands where the settings file's folder would be, so the
    // settings file can be neither read nor created.
    QFile blocker(m_dir.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString fileName = m_dir.filePath(u"blocker/varnel.ini"_s);
    SettingsFile file(fileName, m_clock);

    Settings settings;
    try {
        // There is no file to read, so the schedule is rescheduled and written at once; that write
        // is what throws.
        file.ReadParams(settings);
        QFAIL("the rescheduled test time was written into a missing folder");
    } catch (const VarnelError &error) {
        // The path in full, then the system's reason.
        const QString named = u"Unable to write to "_s + fileName + u". "_s;
        QVERIFY2(error.message().startsWith(named) && error.message().size() > named.size(),
                 qPrintable(error.message()));
    }
    // The values are in place even though the write failed.
    QCOMPARE(settings.nextAlarm, kNow + 100);

    // A full save meets the same folder and throws as well.
    QVERIFY_THROWS_EXCEPTION(VarnelError, file.SaveParams(settings));
}

void TestSettingsFile::siteNameIsReadSavedAndCleared()
{
    // Written by hand in the code page, in a section of another spelling.
    writeFile("[site]\r\nname= \xD1\xEA\xEB\xE0\xE4 3 \r\n");
    SettingsFile file(m_fileName, m_clock);
    Settings settings;
    file.ReadParams(settings);
    // The value has a blank on each side of it in the file; neither is in the name read.
    QCOMPARE(settings.siteName(), u"Склад 3"_s);
    // readSiteName gets the same name from the path alone, with no SettingsFile or clock.
    QCOMPARE(SettingsFile::readSiteName(m_fileName), u"Склад 3"_s);

    settings.setSiteName(u"Сграда\nЦентър"_s);
    file.SaveParams(settings);
    // The name's line break is written as a single blank, keeping the value on one line of the
    // "[site]" section that was already in the file.
    QVERIFY(contents().startsWith("[site]\r\nname=\xD1\xE3\xF0\xE0\xE4\xE0 "
                                  "\xD6\xE5\xED\xF2\xFA\xF0\r\n"));
    // Left empty again: the host name is back, and the file says so rather than keep the name.
    settings.setSiteName(u"  "_s);
    file.SaveParams(settings);
    Settings reread;
    file.ReadParams(reread);
    QCOMPARE(reread.siteName(), QString());
    QCOMPARE(reread.site(), QSysInfo::machineHostName());
}

void TestSettingsFile::fileNameFollowsExecutable()
{
    // A trailing slash on the folder is not doubled, and a program name with no suffix just gains
    // ".ini".
    QCOMPARE(SettingsFile::fileNameFor(u"/opt/varnel/"_s, u"varnel"_s),
             u"/opt/varnel/varnel.ini"_s);
    // Only the last suffix of the program's name is replaced: "Varnel.v2.exe" gives
    // "Varnel.v2.ini".
    QCOMPARE(SettingsFile::fileNameFor(u"/opt/varnel"_s, u"/opt/varnel/Varnel.v2.exe"_s),
             u"/opt/varnel/Varnel.v2.ini"_s);
}

void TestSettingsFile::unusableFileIsKeptAsideAndWhatCouldBeReadKept_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a folder stands where the file should be
    QTest::addColumn<quint16>("comNumber");
    QTest::addColumn<QString>("reason");
    // A tool that kept appending to it: the settings before the bound are still there.
    const QByteArray settings("[Port]\r\nCOM=3\r\n[Settings]\r\nSupervision=0\r\n");
    // Each appended line is "; " + 1022 × 'x' + CRLF, 1026 bytes, and there are kMaxFileBytes /
    // 1024 + 1 of them, so the total passes the bound whatever its value, while the real settings
    // stay in the first bytes.
    QTest::newRow("past the bound")
        << settings +
               ("; " + QByteArray(1022, 'x') + "\r\n").repeated(IniFile::kMaxFileBytes / 1024 + 1)
        << quint16(3) << u"too large"_s;
    // Empty content means no file is written; the test makes a folder at the path instead.
    QTest::newRow("unreadable") << QByteArray() << quint16(0) << u"unreadable"_s;
}

void TestSettingsFile::unusableFileIsKeptAsideAndWhatCouldBeReadKept()
{
    QFETCH(QByteArray, content);
    QFETCH(quint16, comNumber);
    QFETCH(QString, reason);
    if (content.isEmpty())
        QVERIFY(QDir().mkdir(m_fileName));
    else
        writeFile(content);

    Settings settings;
    SettingsFile file(m_fileName, m_clock);
    QString message;
    try {
        file.ReadParams(settings);
    } catch (const VarnelError &error) {
        message = error.message();
    }
    // The moved-aside name is the file name, ".damaged-" and the stamp of the clock's time, so it
    // follows from kNow.
    const QString aside = m_fileName + u".damaged-"_s + UnixTime::fileStamp(kNow);
    QVERIFY2(message.contains(reason) && message.contains(aside), qPrintable(message));
    QCOMPARE(settings.comNumber, comNumber);
    // Supervision=0 is in the readable start of the large file, so supervision is false there, and
    // at its default, true, for the folder.
    QCOMPARE(settings.supervision, comNumber == 0);
    if (!content.isEmpty()) {
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == content);
        // Only the lines that give values: the stray ones are in the copy alone.
        QVERIFY(contents().startsWith("[Port]\r\nCOM=3\r\n[Settings]\r\nSupervision=0\r\n"));
        // The rewritten file holds only the lines that gave values, well under 1024 bytes, where
        // the original ran past the bound.
        QVERIFY(contents().size() < 1024);
    } else {
        // The folder itself is renamed aside, which leaves the path free.
        QVERIFY(QFileInfo(aside).isDir());
    }

    // Saves work again, and the next start finds nothing to say.
    settings.comNumber = 7;
    // With the path free again, the save succeeds and the next read throws nothing.
    file.SaveParams(settings);
    Settings reread;
    file.ReadParams(reread);
    QCOMPARE(reread.comNumber, quint16(7));
}

void TestSettingsFile::largeFileWithinTheBoundIsReadAsItIs()
{
    // Far more than any real file, in bytes and in lines, yet within the bound.
    const QByteArray content = "[Port]\r\nCOM=3\r\n" + QByteArray("; note\r\n").repeated(40000);
    writeFile(content);
    Settings settings;
    SettingsFile file(m_fileName, m_clock);
    file.ReadParams(settings);
    QCOMPARE(settings.comNumber, quint16(3));
    // Compared with startsWith, not equality: with no [Settings] section the read may add its
    // rescheduled NextAlarm after the original, but nothing of the original is cut.
    QVERIFY(contents().startsWith(content));
    // A large file within the bound gives no moved-aside copy.
    QCOMPARE(QDir(m_dir.path()).entryList({u"*.damaged-*"_s}), QStringList());
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
