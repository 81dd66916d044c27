/*
 * Runs the built varnel-tables program as a separate process against files in one shared temporary
 * directory, and checks its exit code, standard output and standard error. initTestCase writes the
 * Log.dbt that the show and export/import tests read, so it must succeed first. Exit code 0 means
 * success. Exit code 1 means a failed operation, which must leave no output file. Exit code 2
 * means wrong usage, with a usage line on standard error.
 */
#include "support/ToolRun.h"

#include "common/Table.h"
#include "storage/CsvText.h"
#include "storage/GridTableFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The built varnel-tables program, run as an operator would run it.
class TestVarnelTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showPrintsRowsWithTabs();
    void exportAndImportCarryTheTable_data();
    void exportAndImportCarryTheTable();
    void failuresExitWithOne_data();
    void failuresExitWithOne();
    void wrongUsageExitsWithTwo_data();
    void wrongUsageExitsWithTwo();

private:
    using Result = ToolResult;
    Result run(const QStringList &args) const { return runTool(m_program, args); }
    // Every file lives in m_dir, which all tests and rows share, so a name reused across rows
    // overwrites the earlier file.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Created once for the test object and removed with it, so files written by one row are still
    // there for the next.
    QTemporaryDir m_dir;
    QString m_program;
};

void TestVarnelTables::initTestCase()
{
    // If VARNEL_BIN_DIR is unset, the path becomes just /varnel-tables, which the check below
    // rejects; a failure in initTestCase skips every other test.
    m_program = qEnvironmentVariable("VARNEL_BIN_DIR") + u"/varnel-tables"_s;
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));

    // Three columns: a header row and two data rows, with cells addressed column first, then row.
    Table log(3);
    log.setRows(3);
    log.setCell(0, 0, u"Дата"_s);
    log.setCell(1, 0, u"Устройство"_s);
    log.setCell(2, 0, u"Събитие"_s);
    log.setCell(0, 1, u"13.12.2026 10:05"_s);
    log.setCell(1, 1, u"Иван, \"Север\""_s);
    log.setCell(2, 1, u"Ниско батерийно захранване"_s);
    // Only column 0 of the last row is set, so the other two stay empty and show prints that row
    // as 13.12.2026 10:06 followed by two tabs.
    log.setCell(0, 2, u"13.12.2026 10:06"_s);
    GridTableFile::save(log, path(u"Log.dbt"_s));
}

void TestVarnelTables::showPrintsRowsWithTabs()
{
    const Result result = run({u"show"_s, path(u"Log.dbt"_s)});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(QString::fromUtf8(result.out),
             u"Дата\tУстройство\tСъбитие\n"
             u"13.12.2026 10:05\tИван, \"Север\"\tНиско батерийно захранване\n"
             u"13.12.2026 10:06\t\t\n"_s);
    QVERIFY(result.err.isEmpty());
}

void TestVarnelTables::exportAndImportCarryTheTable_data()
{
    QTest::addColumn<QStringList>("awkward");
    // An empty list adds no row, so only the table from initTestCase goes through, including its
    // cell that holds a comma and quotes.
    QTest::newRow("commas and quotes") << QStringList();
    // Each would be cut into lines, split or trimmed on the way back unless it is enclosed.
    QTest::newRow("line breaks and leading blanks")
        << QStringList{u"Авария\r\nетаж 2"_s, u"  отстъп"_s, u"\"цитат\"\r\n, и още"_s};
}

void TestVarnelTables::exportAndImportCarryTheTable()
{
    QFETCH(QStringList, awkward);
    Table original(1);
    GridTableFile::load(original, path(u"Log.dbt"_s));
    if (!awkward.isEmpty()) {
        // The extra row takes the strings in columns 0, 1 and 2 in order, so a list here must not
        // hold more strings than the table has columns.
        original.setRows(original.rows() + 1);
        for (int col = 0; col < awkward.size(); ++col)
            original.setCell(col, original.rows() - 1, awkward[col]);
    }
    const QString source = path(u"source.dbt"_s);
    GridTableFile::save(original, source);

    const QString csv = path(u"logbook.csv"_s);
    QCOMPARE(run({u"export"_s, source, csv}).exitCode, 0);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The cell with a comma and quotes must appear enclosed, with its inner quote doubled; the
    // file is compared as UTF-8 bytes.
    QVERIFY(bytes.contains("\"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD, \"\"")); // "Иван, ""
    for (const QString &cell : awkward)
        QVERIFY2(bytes.contains('"' + cell.toUtf8().replace("\"", "\"\"") + '"'), qPrintable(cell));

    const QString imported = path(u"imported.dbt"_s);
    QCOMPARE(run({u"import"_s, csv, imported}).exitCode, 0);
    Table back(1);
    GridTableFile::load(back, imported);
    // The round trip must keep the size and every cell exactly, including the CRLF breaks and
    // leading blanks inside cells.
    QCOMPARE(back.rows(), original.rows());
    QCOMPARE(back.cols(), original.cols());
    for (int row = 0; row < original.rows(); ++row) {
        for (int col = 0; col < original.cols(); ++col)
            QCOMPARE(back.cell(col, row), original.cell(col, row));
    }
}

void TestVarnelTables::failuresExitWithOne_data()
{
    QTest::addColumn<QStringList>("args");
    // Written to the file named input before each run; an empty array leaves an empty file.
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QString>("message");
    // An @ in the arguments or the message stands for the temporary directory and is replaced
    // before the run.
    QTest::newRow("show of a missing file")
        << QStringList{u"show"_s, u"@/missing.dbt"_s} << QByteArray()
        << u"Cannot open file \"@/missing.dbt\". No such file or directory"_s;
    QTest::newRow("show of a damaged file")
        << QStringList{u"show"_s, u"@/input"_s} << QByteArray("TPFX junk")
        << u"Invalid stream format"_s;
    QTest::newRow("export of a truncated file")
        << QStringList{u"export"_s, u"@/input"_s, u"@/out.csv"_s} << QByteArray("TPF0\x0b")
        << u"Stream read error"_s;
    QTest::newRow("import of an empty file")
        << QStringList{u"import"_s, u"@/input"_s, u"@/out.dbt"_s} << QByteArray()
        << u"File is empty"_s;
    // A cell past the bound on the second line: refused, not carried into the table file.
    QTest::newRow("import of an oversized cell")
        << QStringList{u"import"_s, u"@/input"_s, u"@/out.dbt"_s}
        << "name,phone\r\nIvan,\"" + QByteArray(CsvText::kMaxCellChars + 1, 'x') + "\"\r\n"
        << u"Line 2, field 2 holds more than 64 KiB; nothing was imported."_s;
    QTest::newRow("import into a missing directory")
        << QStringList{u"import"_s, u"@/input"_s, u"@/no/out.dbt"_s} << QByteArray("a,b\r\n")
        << u"Cannot create file \"@/no/out.dbt\". "_s;
}

void TestVarnelTables::failuresExitWithOne()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, message);
    QFile input(path(u"input"_s));
    // Truncate empties whatever the previous row wrote, so one row's bytes never leak into the
    // next.
    QVERIFY(input.open(QIODevice::WriteOnly | QIODevice::Truncate));
    input.write(fileBytes);
    input.close();
    for (QString &arg : args)
        arg.replace(u"@"_s, m_dir.path());
    message.replace(u"@"_s, m_dir.path());

    const Result result = run(args);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(QString::fromUtf8(result.err).startsWith(message), result.err.constData());
    // No failure may leave a partial output, and since the directory is shared, a leftover would
    // also fail every later row.
    QVERIFY(!QFile::exists(path(u"out.csv"_s)));
    QVERIFY(!QFile::exists(path(u"out.dbt"_s)));
}

void TestVarnelTables::wrongUsageExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown command") << QStringList{u"dump"_s, u"x"_s};
    QTest::newRow("show without file") << QStringList{u"show"_s};
    QTest::newRow("export without output") << QStringList{u"export"_s, u"x.dbt"_s};
    QTest::newRow("import with extra argument")
        << QStringList{u"import"_s, u"a.csv"_s, u"b.dbt"_s, u"c"_s};
}

void TestVarnelTables::wrongUsageExitsWithTwo()
{
    QFETCH(QStringList, args);
    const Result result = run(args);
    QCOMPARE(result.exitCode, 2);
    // Wrong usage goes to stderr as a usage line, and stdout stays empty.
    QVERIFY(result.err.startsWith("usage: varnel-tables"));
    QVERIFY(result.out.isEmpty());
}

// Runs without a GUI application, since these tests only start processes and touch files.
QTEST_GUILESS_MAIN(TestVarnelTables)
#include "tst_varneltables.moc"
