// Load of a 10000-row comma-separated contact text into a table, beside a baseline measured in
// the same run: reading the same file into memory and decoding its text once.
#include "common/Table.h"
#include "storage/CsvText.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRecords = 10000;

QString writeContacts(const QTemporaryDir &dir)
{
    // The third name holds double quotes and a comma, so some records carry those characters into
    // the written text.
    const QStringList names{u"Иванов Петър"_s, u"Мария Георгиева"_s, u"Склад \"Север\", вход Б"_s,
                            u"Dimitrov Ltd."_s};
    // The first record is a header, so the file holds kRecords + 1 records.
    QList<QStringList> records{{u"id"_s, u"name"_s, u"phone"_s, u"note"_s}};
    for (int i = 1; i <= kRecords; ++i) {
        // The phone is "08" followed by 88000000 + i, so i = 1 gives "0888000001"; the note is
        // empty unless i is a multiple of 3, as with i = 3, which gives "аварийна лампа, етаж 3".
        records.append({QString::number(i), names[i % names.size()] + u' ' + QString::number(i),
                        u"08%1"_s.arg(88000000 + i),
                        i % 3 ? QString() : u"аварийна лампа, етаж %1"_s.arg(i % 9)});
    }
    const QString fileName = dir.filePath(u"imptemp.csv"_s);
    CsvText::write(records, fileName);
    return fileName;
}

void BM_LoadBaseline(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fileName = writeContacts(dir);
    for (auto _ : state) {
        QFile file(fileName);
        // Only reads and decodes: no splitting into fields, no table.
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * QFile(fileName).size());
}

void BM_LoadCsvText(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fileName = writeContacts(dir);
    for (auto _ : state) {
        // A new table each pass, so every load starts from an empty table.
        Table table(1);
        CsvText::load(table, fileName);
        // Reading a cell of the last record keeps the load from being optimised away.
        benchmark::DoNotOptimize(table.cell(2, kRecords));
    }
    // Bytes per pass are the file size, matching the baseline so the two throughputs compare
    // directly.
    state.SetBytesProcessed(state.iterations() * QFile(fileName).size());
}

} // namespace

BENCHMARK(BM_LoadBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCsvText)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
