// Load of a 10000-row comma-separated contact text into a table, beside a baseline measured in
// the same run: reading the same file into memory and decoding its text once.
#include "common/Table.h"
#include "storage/CsvText.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 10000;

QString writeContacts(const QTemporaryDir &dir)
{
    const QStringList names{QStringLiteral("Иванов Петър"), QStringLiteral("Мария Георгиева"),
                            QStringLiteral("Склад \"Север\", вход Б"),
                            QStringLiteral("Dimitrov Ltd.")};
    QList<QStringList> records{{QStringLiteral("id"), QStringLiteral("name"),
                                QStringLiteral("phone"), QStringLiteral("note")}};
    for (int i = 1; i <= kRecords; ++i) {
        records.append({QString::number(i), names[i % names.size()] + u' ' + QString::number(i),
                        QStringLiteral("08%1").arg(88000000 + i),
                        i % 3 ? QString() : QStringLiteral("аварийна лампа, етаж %1").arg(i % 9)});
    }
    const QString fileName = dir.filePath(QStringLiteral("imptemp.csv"));
    CsvText::write(records, fileName);
    return fileName;
}

void BM_LoadBaseline(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fileName = writeContacts(dir);
    for (auto _ : state) {
        QFile file(fileName);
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
        Table table(1);
        CsvText::load(table, fileName);
        benchmark::DoNotOptimize(table.cell(2, kRecords));
    }
    state.SetBytesProcessed(state.iterations() * QFile(fileName).size());
}

} // namespace

BENCHMARK(BM_LoadBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCsvText)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
