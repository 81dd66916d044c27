/*
 * Checks TraceFile, which appends CRLF-terminated lines to trace.txt through a 128-byte buffer,
 * and mirrors each line into an in-memory memo stamped with the clock time. open() moves an
 * oversized old trace.txt aside to a name taken from the clock, with a numeric suffix if that name
 * is taken, then starts a new file. The memo is bounded both in lines and in characters, drops its
 * oldest lines in batches and reports each drop through the memoTrimmed signal. The memo keeps
 * working even when the file could not be opened.
 */
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "modem/TraceFile.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// 14.03.2024 09:05:00.
constexpr qint64 kNow = 1710407100;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes a short line, then grows the file to size bytes, so the size checks see the full length.
void makeFile(const QString &path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old\r\n");
    // Sparse, so the 10 MB thresholds cost nothing.
    QVERIFY(f.resize(size));
}
} // namespace

class TestTraceFile : public QObject
{
    Q_OBJECT

private slots:
    // A new temporary directory for each test and data row, so rotated files never carry over.
    void init();
    void rotationThreshold_data();
    void rotationThreshold();
    void secondRotationKeepsFirst();
    void linesReachDiskOnFlushOrFullBuffer();
    void memoStampsAndTrims();
    void memoIsBoundedInCharacters();
    void missingFileIsCreated();
    void unwritableDirectoryIsReported();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ManualClock m_clock{kNow};
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestTraceFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTraceFile::rotationThreshold_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("rotated");
    // The old file moves aside from 10000128 bytes upward; 10000127 bytes or fewer are appended
    // to.
    QTest::newRow("10000000") << qint64(10000000) << false;
    QTest::newRow("10000127") << qint64(10000127) << false;
    QTest::newRow("10000128") << qint64(10000128) << true;
}

void TestTraceFile::rotationThreshold()
{
    QFETCH(qint64, size);
    QFETCH(bool, rotated);
    makeFile(path(u"trace.txt"_s), size);
    TraceFile trace(QDir(m_dir->path()), m_clock);
    trace.open();
    trace.TraceWrite(u"new"_s);
    trace.close();
    const QString rotatedName = path(u"trace_03_24.txt"_s);
    QCOMPARE(QFileInfo::exists(rotatedName), rotated);
    // "new" plus CRLF is 5 bytes: the whole new file after a rotation, or 5 bytes added to the old
    // size without one.
    const qint64 expected = rotated ? 5 : size + 5;
    QCOMPARE(QFileInfo(path(u"trace.txt"_s)).size(), expected);
    if (rotated)
        QCOMPARE(QFileInfo(rotatedName).size(), size);
}

// With the plain rotated name and its _2 form both taken, the next free suffix _3 is used and the
// older files are left as they are.
void TestTraceFile::secondRotationKeepsFirst()
{
    makeFile(path(u"trace_03_24.txt"_s), 1);
    makeFile(path(u"trace_03_24_2.txt"_s), 2);
    makeFile(path(u"trace.txt"_s), 10000128);
    TraceFile trace(QDir(m_dir->path()), m_clock);
    trace.open();
    // Rotation happens in open() itself, without any line being written; the new trace.txt is
    // empty.
    trace.close();
    QCOMPARE(QFileInfo(path(u"trace_03_24.txt"_s)).size(), 1);
    QCOMPARE(QFileInfo(path(u"trace_03_24_2.txt"_s)).size(), 2);
    QCOMPARE(QFileInfo(path(u"trace_03_24_3.txt"_s)).size(), 10000128);
    QCOMPARE(QFileInfo(path(u"trace.txt"_s)).size(), 0);
}

void TestTraceFile::linesReachDiskOnFlushOrFullBuffer()
{
    TraceFile trace(QDir(m_dir->path()), m_clock);
    trace.open();
    const QString file = path(u"trace.txt"_s);
    trace.TraceWrite(u"14.3.2024 9:05:00 one"_s);
    trace.TraceWrite(u"@@:X0888123456#020"_s);
    // Both lines together are shorter than the 128-byte buffer, so nothing reaches the file before
    // flush().
    QCOMPARE(readAll(file), QByteArray());
    trace.flush();
    const QByteArray flushed("14.3.2024 9:05:00 one\r\n@@:X0888123456#020\r\n");
    QCOMPARE(readAll(file), flushed);

    // A full 128-byte block goes out without a flush; the remainder waits.
    trace.TraceWrite(QString(130, u'a'));
    // 130 a's plus CRLF make 132 bytes: one full 128-byte block is written at once and 4 bytes
    // wait in the buffer.
    QCOMPARE(readAll(file).size(), flushed.size() + 128);
    trace.TraceWrite(u"Тест"_s);
    trace.close();
    // close() flushes the waiting bytes; the four Cyrillic letters take one byte each in the file.
    QCOMPARE(readAll(file).right(8), QByteArray("\r\n\xD2\xE5\xF1\xF2\r\n"));
}

// The memo fills without open(). After 5000 lines the 5001st drops the 50 oldest at once, leaving
// 4951 lines that begin with "51", with one memoTrimmed emission.
void TestTraceFile::memoStampsAndTrims()
{
    TraceFile trace(QDir(m_dir->path()), m_clock);
    QSignalSpy trimmed(&trace, &TraceFile::memoTrimmed);
    trace.TraceWrite(u"@@:Modem RESET"_s);
    QCOMPARE(trace.memo().first(), u"14.03.2024 09:05 @@:Modem RESET"_s);
    for (int i = 2; i <= 5000; ++i)
        trace.TraceWrite(QString::number(i));
    QCOMPARE(trimmed.size(), 0);
    trace.TraceWrite(u"5001"_s);
    QCOMPARE(trimmed.size(), 1);
    QCOMPARE(trace.memo().size(), 4951);
    QCOMPARE(trace.TraceMemoLines(), 4951);
    QCOMPARE(trace.memo().first(), u"14.03.2024 09:05 51"_s);
    QCOMPARE(trace.memo().last(), u"14.03.2024 09:05 5001"_s);
}

void TestTraceFile::memoIsBoundedInCharacters()
{
    TraceFile trace(QDir(m_dir->path()), m_clock);
    trace.open();
    QSignalSpy trimmed(&trace, &TraceFile::memoTrimmed);
    const QString huge(2 * 1024 * 1024, u'Ж');
    for (int i = 0; i < 20; ++i)
        trace.TraceWrite(huge);
    QCOMPARE(trace.memo().size(), 20);
    // A memo line is cut to the first 4096 characters of the text followed by an ellipsis, while
    // the file gets the text whole.
    QCOMPARE(trace.memo().last(), u"14.03.2024 09:05 "_s + huge.left(4096) + u'…');

    // Lines under the line bound, past the character bound: the oldest go, the newest stays.
    const QString wide(4000, u'x');
    for (int i = 0; i < 600; ++i)
        trace.TraceWrite(wide + QString::number(i));
    qsizetype chars = 0;
    for (const QString &line : trace.memo())
        chars += line.size();
    QVERIFY(chars <= TraceFile::kMemoChars);
    // Trimming stops once the memo fits: the total stays within kMemoChars but less than about one
    // line below it.
    QVERIFY(chars > TraceFile::kMemoChars - 5000);
    QCOMPARE(trace.TraceMemoLines(), trace.memo().size());
    int dropped = 0;
    // Each memoTrimmed emission carries the number of lines it dropped, so the sum plus what is
    // left must equal all 620 lines written.
    for (const QList<QVariant> &signal : std::as_const(trimmed))
        dropped += signal.first().toInt();
    QCOMPARE(dropped + trace.memo().size(), 620);
    QVERIFY(trace.memo().last().endsWith(u"x599"));
    trace.close();
    // The file keeps every line whole.
    QVERIFY(QFileInfo(path(u"trace.txt"_s)).size() > 20 * huge.size());
}

void TestTraceFile::missingFileIsCreated()
{
    TraceFile trace(QDir(m_dir->path()), m_clock);
    trace.open();
    QVERIFY(QFileInfo::exists(path(u"trace.txt"_s)));
}

void TestTraceFile::unwritableDirectoryIsReported()
{
    TraceFile trace(QDir(m_dir->filePath(u"missing"_s)), m_clock);
    // A missing directory makes open() throw VarnelError instead of failing silently.
    QVERIFY_THROWS_EXCEPTION(VarnelError, trace.open());
    // Lines still reach the memo.
    trace.TraceWrite(u"x"_s);
    QCOMPARE(trace.memo().size(), 1);
}

QTEST_GUILESS_MAIN(TestTraceFile)
#include "tst_tracefile.moc"
